#pragma once

#include <QString>
#include <string>
#include <vector>

#include "cli/Batch.h"

// A project made ready for rendering many pictures: its entries' texts, and a way to make
// the picture of the project with other texts in the format the output's extension asks.
// The base picture is read once and shared, read-only, by every worker.
class ProjectPictures {
 public:
  virtual ~ProjectPictures() = default;
  // The entries' texts (code page 932, lines separated by CR LF), in list order.
  virtual std::vector<std::string> EntryTexts() const = 0;
  // The size of the base picture, which every picture of the project has.
  virtual int BaseWidth() const = 0;
  virtual int BaseHeight() const = 0;
  // Makes, on the calling thread, a maker of the project's pictures.
  virtual std::unique_ptr<PictureMaker> NewMaker() const = 0;
  // What reading the project file changed (CaptionProject::Notices).
  virtual std::vector<QString> Notices() const { return {}; }
};

// Reads the project file and its base picture. A project that cannot be used (missing,
// not a project, a base picture that is missing or cannot be read) throws InputError.
std::unique_ptr<ProjectPictures> LoadProjectPictures(const QString& path);
