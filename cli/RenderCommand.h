#pragma once

#include <QStringList>
#include <atomic>

// Exit statuses of hakubeta-render.
enum RenderStatus : int {
  kRenderOk = 0,          // every picture was written
  kRenderSomeFailed = 1,  // some rows failed (each one named); the others were written
  kRenderUnusable = 2,    // a usage error, or a project or table that cannot be used
};

// Runs hakubeta-render with the command line (the program's name first) and returns its
// exit status. Messages go to standard error, --help and --version to standard output.
// The run stops handing out rows once stop is set (an interrupt).
int RunRenderCommand(const QStringList& arguments, const std::atomic<bool>& stop);

// Whether the command line asks for pictures, so that the program needs Qt's GUI side (fonts,
// the platform) at all: --help, --version and a command line that cannot be used do not.
bool RenderDrawsPictures(const QStringList& arguments);
