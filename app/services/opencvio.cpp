/*
 * Reaches OpenCV's picture and camera functions through a module opened at run time, so this code
 * needs no link to those parts. The first call that needs the module loads it and looks up three
 * entry points; later calls go through the kept pointers. The handle is never closed, as the
 * pointers stay in use until the program ends.
 */
#include "app/services/opencvio.h"

#include <QDebug>

#include <dlfcn.h>

#include "app/services/loadablemodule.h"
#include "app/services/regularfile.h"

namespace {

constexpr char kModuleFile[] = "libbeamdesk_opencvio.so";

struct Module
{
    bool (*imread)(const char*, int, cv::Mat*) = nullptr;
    bool (*imwrite)(const char*, const cv::Mat*, std::string*) = nullptr;
    CaptureDevice* (*newVideoCapture)() = nullptr;
    bool loaded() const { return imread && imwrite && newVideoCapture; }
};

Module load()
{
    Module m;
    void* handle = LoadableModule::open(kModuleFile, "picture and camera module");
    if (!handle)
        return m;
    m.imread = reinterpret_cast<decltype(m.imread)>(dlsym(handle, "beamdeskImread"));
    m.imwrite = reinterpret_cast<decltype(m.imwrite)>(dlsym(handle, "beamdeskImwrite"));
    m.newVideoCapture = reinterpret_cast<decltype(m.newVideoCapture)>(dlsym(handle, "beamdeskNewVideoCapture"));
    // All or nothing: one missing symbol clears the other pointers too, so callers need to test
    // loaded() only once.
    if (!m.loaded()) {
        qWarning() << "picture and camera module incomplete:" << kModuleFile;
        m = Module();
    }
    return m;
}

// Loaded once, by whichever thread asks first.
const Module& module()
{
    // A failed load is kept as well and not tried again, so its warnings appear once.
    static const Module m = load();
    return m;
}

} // namespace

cv::Mat OpenCvIo::imread(const std::string& name, int flags)
{
    cv::Mat out;
    // Checked before the module is touched, so a refused name does not cause a load.
    const QString why = RegularFile::problem(name);
    if (!why.isEmpty()) {
        qDebug().noquote() << "picture not read:" << QString::fromLocal8Bit(name.c_str()) << why;
        return out;
    }
    if (module().loaded())
        module().imread(name.c_str(), flags, &out);
    return out;
}

bool OpenCvIo::imwrite(const std::string& name, const cv::Mat& image, QString* error)
{
    if (!module().loaded()) {
        if (error)
            *error = QStringLiteral("picture module not loaded");
        return false;
    }
    std::string why;
    const bool ok = module().imwrite(name.c_str(), &image, &why);
    if (!ok && error)
        *error = QString::fromStdString(why);
    return ok;
}

CaptureDevice* OpenCvIo::newVideoCapture()
{
    if (!module().loaded())
        return nullptr;
    return module().newVideoCapture();
}
