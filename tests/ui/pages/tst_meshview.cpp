#include <QtTest>

#include <QTemporaryDir>
#include <QWidget>

#include "common/meshfiles.h"
#include "common/objects_kindfield.h"
#include "objects/cobj3d.h"
#include "ui/pages/meshviewdialog.h"

// The mesh view of the 3D page's button: opens over its parent, shows the
// model, and turns with the mouse.
class TestMeshView : public QObject
{
    Q_OBJECT
private slots:
    void opensAndTurns();
};

namespace {

int modelPixels(const QImage& img)
{
    const QRgb background = img.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != background ? 1 : 0;
    return n;
}

} // namespace

void TestMeshView::opensAndTurns()
{
    QTemporaryDir dir;
    // A flat slab 40 x 40 x 2: from above it fills the view, edge-on it is a
    // thin bar.
    std::vector<MeshFiles::Tri> slab = MeshFiles::cube(1);
    for (auto& t : slab)
        for (QVector3D& p : t)
            p *= QVector3D(40, 40, 2);
    QVERIFY(MeshFiles::write(dir.filePath("slab.stl"), MeshFiles::binaryStl(slab)));
    CObj3D obj;
    putOnField(&obj);
    QWidget window;
    window.resize(650, 550);
    window.show();

    obj.view3DMesh(window.width() - 50, window.height() - 50, 25, 25, &window);
    QVERIFY(!window.findChild<MeshViewDialog*>()); // no model, no view

    QVERIFY(obj.LoadFile(dir.filePath("slab.stl")));
    obj.view3DMesh(window.width() - 50, window.height() - 50, 25, 25, &window);
    auto* view = window.findChild<MeshViewDialog*>();
    QVERIFY(view);
    QVERIFY(view->isVisible());
    QCOMPARE(view->size(), QSize(600, 500));

    view->setView(0, 0); // from above
    const int top = modelPixels(view->picture());
    view->setView(0, 90); // edge-on
    const int side = modelPixels(view->picture());
    QVERIFY2(top > 100000 && side < top / 5, qPrintable(QString("%1 from above, %2 edge-on").arg(top).arg(side)));

    // Dragging turns it.
    const double before = view->pitch();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 250));
    QMouseEvent move(QEvent::MouseMove, QPointF(300, 290), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QCOMPARE(view->pitch(), before + 20);
    view->close();
}

QTEST_MAIN(TestMeshView)
#include "tst_meshview.moc"
