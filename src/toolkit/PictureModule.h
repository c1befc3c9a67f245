#pragma once

// The picture module, modules/pictures.so: the only code of the program that
// links Qt Svg. A screen loads it when it draws a picture at a size that the
// build did not render, so that an ordinary start maps neither Qt Svg nor an
// image-format plugin.

#include <QByteArray>
#include <QImage>
#include <string_view>

inline constexpr std::string_view kPictureModule = "pictures";
inline constexpr const char* kKvxRenderSvgPictureExport = "KvxRenderSvgPicture";

// Renders the SVG data into *image at width × height; false (and *image left
// alone) when the data is no SVG that Qt Svg draws.
using KvxRenderSvgPictureFunction = bool (*)(const QByteArray* svg, int width, int height,
                                             QImage* image);
