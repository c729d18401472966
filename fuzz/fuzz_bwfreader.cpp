// libFuzzer target: the ".bwf" document reader on arbitrary bytes, and what
// the program then does with a file the reader accepted: the document opens
// it into objects, the canvas walks their outlines and a job takes their
// marking, outline and size data. Any crash, sanitizer report, hang or
// outsized allocation is a finding. The model reader is a module the fuzz
// build does not make: a 3D record's file is written back, its model not
// read.
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QVariantMap>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/services/appproperties.h"
#include "app/services/globalcfg.h"
#include "document/model/bwfreader.h"
#include "document/model/document.h"
#include "jobs/builders/jobinput.h"
#include "objects/cobjbase.h"
#include "objects/groupmanage.h"

namespace {

// A 100 mm lens: 65535 virtual units, 1000 real units a side.
constexpr int kLensMm = 100;

struct Process
{
    QTemporaryDir folder; // the application folder: models opened go below it
    QString file;
};

Process* process = nullptr;

void openAndTake(const QByteArray& bytes)
{
    QFile f(process->file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
    f.close();

    GroupManage::getInstance()->clear();
    Document doc;
    doc.setRealSize(10.0f * kLensMm, 10.0f * kLensMm, 100.0f * kLensMm, 100.0f * kLensMm);
    doc.setDevSize(kLensMm, kLensMm);
    doc.setVirSize(65535, 65535);
    QVariantMap header;
    QString error;
    doc.open(process->file, header, &error);
    QList<CObjBase*> objects = doc.getObjList(0);
    for (CObjBase* obj : qAsConst(objects)) {
        // What the canvas asks of an item.
        obj->pathScene();
        obj->boundingRect();
    }
    // A picture's marking data is the picture at the marking resolution:
    // for one the size of the field that is a gigabyte and seconds of work,
    // over the fuzzer's time limit, whatever the file. The pictures'
    // benchmark measures that road; here they stop at the canvas.
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [](CObjBase* obj) { return obj->getType() == CObjBase::TYPE_IMAGE; }),
                  objects.end());
    JobInput::take(objects, JobInput::Mark | JobInput::Outline | JobInput::Size);
    GroupManage::getInstance()->clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    process = new Process;
    if (!process->folder.isValid())
        std::abort();
    const QString root = process->folder.path() + QLatin1Char('/');
    qApp->setProperty(AppProperty::ClientParamPath, root);
    process->file = root + QStringLiteral("fuzz.bwf");
    GlobalCfg::getInstance()->Init(kLensMm, kLensMm, 10 * kLensMm, 10 * kLensMm);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 24))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    BwfContent content;
    QString error;
    const bool accepted = BwfReader::read(bytes, content, &error);
    qint32 count = 0;
    BwfReader::readObjCount(bytes, count, &error);
    if (accepted)
        openAndTake(bytes);
    return 0;
}
