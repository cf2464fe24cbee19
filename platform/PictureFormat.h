#pragma once

// The formats a picture is saved in. Its own header, so that the writers' limits
// (PictureLimits) and the files by format (PictureFiles) both name it without depending on
// each other.
enum class PictureFormat { Jpeg, Bmp, Png, Webp, Avif };
