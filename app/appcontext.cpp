#include "appcontext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QUndoStack>
#include <QVariant>

#include "app/services/globalcfg.h"
#include "app/services/parammanage.h"
#include "app/services/settingkeys.h"
#include "app/services/settingsfilecheck.h"
#include "camera/cameramanager.h"
#include "document/model/document.h"
#include "document/facade/editobjectview.h"
#include "import/dxf/dxfcfg.h"

namespace {

constexpr int kUndoLimit = 50;

QVariant pointerValue(const void* object)
{
    return QVariant(qlonglong(quintptr(object)));
}

} // namespace

AppContext::AppContext(QObject* parent)
    : QObject(parent)
{
    QCoreApplication* app = QCoreApplication::instance();
    m_strParamPath = app->property(AppProperty::ClientParamPath).toString();

    m_pDocument = new Document;
    m_pDocumentAlive = m_pDocument;
    publishValue(AppProperty::DocumentPtr, pointerValue(m_pDocument));

    // A file that cannot be read as written goes aside first (start-up may
    // have done so already); the defaults then make a new one.
    SettingsFileCheck::setAsideIfUnreadable(m_strParamPath + QStringLiteral("config.ini"),
                                            SettingsFileCheck::kMaxConfigBytes);
    m_configNotice = SettingsFileCheck::takeNotice();

    // The defaults go into the file before the store reads it.
    m_configDefaults = ConfigDefaults::complete(m_strParamPath + QStringLiteral("config.ini"));
    if (!m_configDefaults.ok)
        qWarning().noquote() << m_configDefaults.reason;

    m_pParamManage = new ParamManage;
    publishValue(AppProperty::ParamManagePtr, pointerValue(m_pParamManage));
    m_pParamManage->setParamPath(m_strParamPath);
    m_pParamManage->readParamFromFile();
    // Told with the rest of the start's notice about the file.
    m_configNotice.valuesReplaced = m_pParamManage->replacedValues();
    if (!m_pParamManage->isFileWritable()) {
        m_configNotice.notWritable = true;
        m_configNotice.notWritablePath = m_pParamManage->configFilePath();
    }

    // Settings the import and the job builders read from the process-wide
    // configuration rather than from the store.
    DxfCfg::getInstance()->m_bHatchToPath =
        m_pParamManage->readParam(QLatin1String(SettingKeys::DxfHatchToPath)).toBool();
    GlobalCfg* cfg = GlobalCfg::getInstance();
    cfg->setMotorCurZAxis(m_pParamManage->readParam(QLatin1String(SettingKeys::MotorCurZAxis)).toDouble());
    cfg->m_b3DMotorTray = m_pParamManage->readParam(QLatin1String(SettingKeys::MotorTray)).toBool();

    m_pEditObject = new EditObjectView(m_pDocument, m_pParamManage);
    publishValue(AppProperty::EditObjectPtr, pointerValue(m_pEditObject));

    m_pUndoStack = new QUndoStack(this);
    m_pUndoStack->setUndoLimit(kUndoLimit);
    // The commands hold raw object pointers: when the document deletes its
    // objects outside them (a new or opened file, a test job, an import
    // that replaces the drawing), the history that names them goes too.
    connect(m_pDocument, &Document::objectsDeleted, m_pUndoStack, &QUndoStack::clear);

    m_pCameraManager = CameraManager::getInstance();

    publishValue(AppProperty::CurUser, QStringLiteral("admin"));
}

AppContext::~AppContext()
{
    // Nobody finds an object through the properties once its teardown began.
    QCoreApplication* app = QCoreApplication::instance();
    for (auto it = m_listPublished.crbegin(); it != m_listPublished.crend(); ++it)
        app->setProperty(it->toLatin1().constData(), QVariant());

    m_pCameraManager = nullptr;
    delete m_pUndoStack;
    m_pUndoStack = nullptr;

    delete m_pEditObject;
    m_pEditObject = nullptr;
    delete m_pParamManage;
    m_pParamManage = nullptr;
    // A document that a window took into its tree went with that window.
    if (m_pDocumentAlive && !m_pDocument->parent())
        delete m_pDocument;
    m_pDocument = nullptr;
}

void AppContext::publish(const char* property, const QObject* object)
{
    publishValue(property, pointerValue(object));
}

void AppContext::publishValue(const char* property, const QVariant& value)
{
    QCoreApplication::instance()->setProperty(property, value);
    const QString name = QString::fromLatin1(property);
    if (!m_listPublished.contains(name))
        m_listPublished.append(name);
}
