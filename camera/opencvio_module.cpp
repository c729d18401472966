// The program's only user of OpenCV's image-file and video-capture modules.
// Those two bring in a few hundred shared libraries (codecs, media
// frameworks, raster formats), which would cost every start their loading;
// built as a module of its own, they are loaded the first time a picture
// file is read or a camera opened (app/services/opencvio.cpp).

#include <opencv2/imgcodecs.hpp>

#include <string>

#include "camera/videocapturedevice.h"

extern "C" {

__attribute__((visibility("default"))) bool beamdeskImread(const char* name, int flags, cv::Mat* out)
{
    try {
        *out = cv::imread(name, flags);
    } catch (const cv::Exception&) {
        *out = cv::Mat();
        return false;
    }
    // A decoder that fails part way leaves a released matrix that keeps the
    // file's type (CV_8UC4 of a cut-short RGBA PNG): nothing of it is kept.
    if (out->empty())
        *out = cv::Mat();
    return !out->empty();
}

__attribute__((visibility("default"))) bool beamdeskImwrite(const char* name, const cv::Mat* image,
                                                            std::string* error)
{
    try {
        return cv::imwrite(name, *image);
    } catch (const cv::Exception& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

__attribute__((visibility("default"))) CaptureDevice* beamdeskNewVideoCapture()
{
    return new VideoCaptureDevice;
}
}
