#include <gtest/gtest.h>

#include <thread>

#include "render/TextRasterizer.h"
#include "render/tests/TestRasterizers.h"

namespace {

// A thread's own rasteriser is what TextRasterizer() gives on that thread only; the other
// threads keep the process-wide one, and removing it brings the process-wide one back.
TEST(TextRasterizerTest, ThreadRasteriserStaysOnItsThread) {
  PatternRasterizer processWide;
  PatternRasterizer ownOfThread;
  ScopedRasterizer installed(processWide);

  ITextRasterizer* seenInside = nullptr;
  ITextRasterizer* seenAfterRemoval = nullptr;
  std::thread worker([&] {
    EXPECT_EQ(InstallThreadTextRasterizer(&ownOfThread), nullptr);
    seenInside = &TextRasterizer();
    EXPECT_EQ(InstallThreadTextRasterizer(nullptr), &ownOfThread);
    seenAfterRemoval = &TextRasterizer();
  });
  worker.join();

  EXPECT_EQ(seenInside, &ownOfThread);
  EXPECT_EQ(seenAfterRemoval, &processWide);
  EXPECT_EQ(&TextRasterizer(), &processWide);
}

}  // namespace
