#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/PictureFiles.h"

// How many rows the renderer draws at once in the memory there is. Each worker holds its own
// copies of a picture the size of the base (the entries' base and the composite) and the
// encoded file, so a large base asks for much memory per job: the jobs are bounded by the
// memory available as well as by -j.

// The environment variable that sets the memory the jobs may use together, in bytes or with
// the suffix K, M or G (1024-based): "512M", "2G". It stands in for the memory the system
// reports, for a run that is to leave room for other work, and for the tests.
inline constexpr char kMemoryBudgetVariable[] = "HAKUBETA_RENDER_MEMORY";

// Reads a size such as "512M"; nothing when the text is no size.
std::optional<int64_t> ParseMemorySize(const QString& text);

// The memory the jobs may take together, in bytes: the environment variable's value when it
// is set (InputError when it is no size), else the memory the system has available
// (MemAvailable of /proc/meminfo), lowered to the room left under the memory limits of the
// process's control groups. Nothing when none of these can be read.
std::optional<int64_t> MemoryForJobs();

// The estimated peak memory of one job drawing and encoding a picture of this size in this
// format: its two copies of the picture, the encoder's copy and output, and a fixed part for
// the rasteriser, the entries' masks and the thread.
int64_t EstimatedJobPeak(int64_t width, int64_t height, PictureFormat format);

// The number of jobs to run: wanted, lowered so that the jobs' peaks fit the memory, and at
// least one (a single job runs whatever the memory says: it is the best there is).
int JobsForMemory(int wanted, int64_t jobPeak, std::optional<int64_t> memory);

// Megabytes, rounded up, with thousands separators: "1,234".
QString Megabytes(int64_t bytes);
