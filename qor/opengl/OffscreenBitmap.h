#pragma once
// The add-in's OpenGL pictures draw into the toolkit's off-screen bitmap.

#include "mfcutil/widgets/OffscreenBitmap.h"

using mfcutil::widgets::OffscreenBitmap;
using mfcutil::widgets::PictureSize;
