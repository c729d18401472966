#include "app/services/opencvio.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>

#include "camera/capturedevice.h"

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
    // Beside the program (the application folder, installed or built); a
    // test program, built elsewhere, finds the build's application folder.
    QStringList dirs;
    if (QCoreApplication::instance())
        dirs << QCoreApplication::applicationDirPath();
#ifdef BEAMDESK_OPENCVIO_DIR
    dirs << QStringLiteral(BEAMDESK_OPENCVIO_DIR);
#endif
    Module m;
    for (const QString& dir : dirs) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(kModuleFile);
        if (!QFileInfo::exists(path))
            continue;
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            qWarning() << "picture and camera module not loaded:" << dlerror();
            continue;
        }
        m.imread = reinterpret_cast<decltype(m.imread)>(dlsym(handle, "beamdeskImread"));
        m.imwrite = reinterpret_cast<decltype(m.imwrite)>(dlsym(handle, "beamdeskImwrite"));
        m.newVideoCapture = reinterpret_cast<decltype(m.newVideoCapture)>(dlsym(handle, "beamdeskNewVideoCapture"));
        if (m.loaded())
            return m;
        qWarning() << "picture and camera module incomplete:" << path;
        m = Module();
    }
    qWarning() << "picture and camera module not found:" << kModuleFile << "in" << dirs;
    return m;
}

// Loaded once, by whichever thread asks first.
const Module& module()
{
    static const Module m = load();
    return m;
}

} // namespace

cv::Mat OpenCvIo::imread(const std::string& name, int flags)
{
    cv::Mat out;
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

std::unique_ptr<CaptureDevice> OpenCvIo::newVideoCapture()
{
    if (!module().loaded())
        return nullptr;
    return std::unique_ptr<CaptureDevice>(module().newVideoCapture());
}
