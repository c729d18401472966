#include "import/dxfhelper.h"

DxfHelper::DxfHelper() = default;

bool DxfHelper::generateDxf(const QString&, double, double, double)
{
    return fail(QString());
}

bool DxfHelper::generateOneBlock(DxfReader&, DL_InsertData&, double, double, double) { return true; }
void DxfHelper::appendPathAndBlockPath(std::string, QVector<QVector<QPointF> >, QList<QPainterPath>) {}
void DxfHelper::matchDXFSize() {}
QList<DxfBlockPath> DxfHelper::generateDXFBlockPathList() { return m_listBlockPath; }
QList<QPainterPath> DxfHelper::generateDXFPathList() { return m_listDxfPath; }
QImage DxfHelper::generateDXFImage() { return QImage(); }
QList<QVector3D> DxfHelper::expandPolygon(QList<QVector3D> polygon, float) { return polygon; }
bool DxfHelper::fail(const QString& reason)
{
    m_strError = reason;
    return false;
}
