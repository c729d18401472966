#include "mainframeless.h"
#include "ui_mainframeless.h"

mainframeless::mainframeless(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::mainframeless)
    , m_context(context)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("BeamDesk"));
}

mainframeless::~mainframeless()
{
    delete ui;
}

void mainframeless::on_btnClose_clicked()
{
    close();
}
