/*
 * Renders the picture a fixed, tilted camera with lens distortion would take of the workpiece,
 * optionally with a chessboard above it, and writes it as a PNG file. The constructor works out
 * one viewing ray per pixel; render() intersects these rays with the workpiece plane and the board
 * plane and samples a flat texture of each. Finished jobs, pose changes and the cycle timer all
 * lead to refresh(), which renders and writes only when a frame path is set. Console lines arrive
 * through execute().
 */
#include "tools/machine-sim/simcamera.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tools/machine-sim/machinesim.h"

namespace {
constexpr int kWorkpiecePxPerMm = 4;   // texture of the workpiece
constexpr int kBoardPxPerMm = 8;       // texture of the chessboard
constexpr double kPlate = 185;         // gray of the bare workpiece
constexpr double kBurn = 45;           // gray of a full burn

// Angles in radians. The product turns about the fixed X axis first, then Y, then Z, so swapping
// the factors changes every pose that has more than one angle.
cv::Matx33d rotation(double ax, double ay, double az)
{
    cv::Mat r;
    cv::Rodrigues(cv::Vec3d(ax, 0, 0), r);
    cv::Matx33d rx(r);
    cv::Rodrigues(cv::Vec3d(0, ay, 0), r);
    cv::Matx33d ry(r);
    cv::Rodrigues(cv::Vec3d(0, 0, az), r);
    cv::Matx33d rz(r);
    return rz * ry * rx;
}

double deg(double d) { return d * CV_PI / 180; }
} // namespace

SimCameraModel SimCameraModel::standard()
{
    SimCameraModel m;
    m.cameraMatrix = (cv::Mat_<double>(3, 3) << 1040, 0, 652, 0, 1046, 471, 0, 0, 1);
    m.distCoeffs = (cv::Mat_<double>(5, 1) << -0.16, 0.07, 0.0008, -0.0006, -0.01);
    // Looking down from about 350 mm, tipped 9 degrees towards -Y and turned
    // 2 degrees about the vertical: the image's up is the field's +Y.
    const cv::Matx33d down(1, 0, 0, 0, -1, 0, 0, 0, -1);  // world to a camera looking straight down
    const cv::Matx33d r = rotation(deg(-9), 0, 0) * rotation(0, 0, deg(2)) * down;
    const cv::Vec3d center(6, -55, 345);
    // The camera centre must map to the camera's origin: r * center + t = 0, solved for t.
    const cv::Vec3d t = -(r * center);
    cv::Mat rv;
    cv::Rodrigues(cv::Mat(r), rv);
    m.rvec = rv;
    m.tvec = (cv::Mat_<double>(3, 1) << t[0], t[1], t[2]);
    return m;
}

// The forward direction of what buildRays() inverts: a point lying on a pixel's ray projects back
// to about that pixel.
cv::Point2d SimCameraModel::project(const cv::Point3d& world) const
{
    std::vector<cv::Point3d> in{world};
    std::vector<cv::Point2d> out;
    cv::projectPoints(in, rvec, tvec, cameraMatrix, distCoeffs, out);
    return out[0];
}

SimCamera::SimCamera(MachineSim* sim, QObject* parent) : QObject(parent), m_sim(sim), m_model(SimCameraModel::standard())
{
    buildRays();
    buildPoses();
    // The modulo wraps the last pose to the first, 20 to 0 with 21 views, and turns -1 (no board)
    // into 0.
    connect(&m_cycle, &QTimer::timeout, this, [this] { setBoardPose((m_pose + 1) % poseCount()); });
    if (m_sim)
        connect(m_sim, &MachineSim::jobFinished, this, &SimCamera::refresh);
}

// Inverts the lens and the pose once for all pixels, since the model stays the same after
// construction. The rays are not unit vectors: their depth along the camera axis is 1, and
// render() scales them as needed.
void SimCamera::buildRays()
{
    const cv::Size size = m_model.frameSize;
    std::vector<cv::Point2f> pixels;
    pixels.reserve(size_t(size.area()));
    for (int v = 0; v < size.height; ++v)
        for (int u = 0; u < size.width; ++u)
            pixels.emplace_back(float(u), float(v));
    std::vector<cv::Point2f> normal;
    // Distortion has no closed inverse, so this iterates, up to 50 rounds per point. With no new
    // camera matrix passed, the results are normalised image coordinates, not pixels.
    cv::undistortPoints(pixels, normal, m_model.cameraMatrix, m_model.distCoeffs, cv::noArray(), cv::noArray(),
                        cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 50, 1e-10));
    cv::Mat r;
    cv::Rodrigues(m_model.rvec, r);
    // The transpose of a rotation is its inverse, so rt leads from camera axes back to world axes.
    const cv::Matx33d rt = cv::Matx33d(r).t();
    const cv::Vec3d t(m_model.tvec.at<double>(0), m_model.tvec.at<double>(1), m_model.tvec.at<double>(2));
    m_center = -(rt * t);
    m_rays.create(size, CV_64FC3);
    for (int v = 0; v < size.height; ++v) {
        cv::Vec3d* row = m_rays.ptr<cv::Vec3d>(v);
        for (int u = 0; u < size.width; ++u) {
            // The index repeats the order in which the pixels were pushed above, row by row.
            const cv::Point2f& n = normal[size_t(v) * size_t(size.width) + size_t(u)];
            row[u] = rt * cv::Vec3d(n.x, n.y, 1.0);
        }
    }
}

// The poses depend on the board's size through their origins, hence the rebuild. Nothing is
// rendered here; the caller follows with refresh().
void SimCamera::setBoard(int width, int height, float squareMM)
{
    m_boardW = width;
    m_boardH = height;
    m_square = squareMM;
    buildPoses();
}

void SimCamera::buildPoses()
{
    // Twenty-one views: the board lies centred at different places, raised on
    // blocks and tipped by up to 30 degrees, as an operator would hold it.
    const struct {
        double x, y, z, ax, ay, az;
    } views[] = {
        {0, 0, 0, 0, 0, 0},         {-40, 20, 10, 25, 0, 8},    {40, -20, 10, -25, 0, -8},
        {-35, -25, 20, 0, 28, 5},   {35, 25, 20, 0, -28, -5},   {0, 30, 30, 20, 20, 15},
        {0, -30, 30, -20, -20, -15}, {-45, 0, 5, 15, -22, 25},  {45, 0, 5, -15, 22, -25},
        {20, 35, 40, 30, 10, 0},    {-20, -35, 40, -30, -10, 0}, {10, -10, 15, 10, 30, 40},
        {-10, 10, 15, -10, -30, -40}, {30, 30, 0, 22, -18, 12}, {-30, -30, 0, -22, 18, -12},
        // Towards the edges of the picture, where the lens bends most.
        {-95, 0, 0, 0, 12, 5},      {95, 0, 0, 0, -12, -5},     {0, 65, 0, -12, 0, 3},
        {0, -65, 0, 12, 0, -3},     {-85, 55, 0, 8, 8, 10},     {85, -55, 0, -8, -8, 10},
    };
    // Extent of the inner corner grid, one square less than the corner count: 10 x 7 corners of 15
    // mm span 135 x 90 mm.
    const double bw = (m_boardW - 1) * double(m_square);
    const double bh = (m_boardH - 1) * double(m_square);
    m_poses.clear();
    for (const auto& v : views) {
        Pose p;
        // Board axes: a along the rows, b down the columns, as the corners
        // are numbered; b runs towards -Y on the field so that the board
        // reads upright in the picture.
        const cv::Matx33d flip(1, 0, 0, 0, -1, 0, 0, 0, -1);
        p.rotation = rotation(deg(v.ax), deg(v.ay), deg(v.az)) * flip;
        const cv::Vec3d centre(v.x, v.y, v.z);
        // Places corner (0, 0) so that the middle of the grid lands on the view's centre. For the
        // first view with the default board that is (-67.5, 45, 0), the upper left as seen in the
        // picture.
        p.origin = centre - p.rotation * cv::Vec3d(bw / 2, bh / 2, 0);
        m_poses.push_back(p);
    }
    if (m_pose >= poseCount())
        m_pose = -1;
}

// An index outside 0 .. poseCount() - 1 takes the board away instead of failing.
void SimCamera::setBoardPose(int index)
{
    m_pose = index >= 0 && index < poseCount() ? index : -1;
    refresh();
}

// Starting with no board shows pose 0 at once; a board already in view keeps its pose until the
// first timeout. Stopping leaves the current pose standing.
void SimCamera::cycleBoard(int ms)
{
    if (ms > 0) {
        m_cycle.start(ms);
        if (m_pose < 0)
            setBoardPose(0);
    } else {
        m_cycle.stop();
    }
}

// Works backwards: for each frame pixel it finds the texture point that the pixel's ray hits and
// samples there, so the frame has no holes. The workpiece comes first, then the board over it.
cv::Mat SimCamera::render() const
{
    const cv::Size size = m_model.frameSize;
    const double field = m_model.fieldMM;
    // 340 mm at 4 pixels per mm gives a texture of 1360 pixels a side.
    const int texSide = int(field * kWorkpiecePxPerMm);

    // The workpiece: what was burned, darker where burned, lines about 0.75 mm wide.
    cv::Mat plate(texSide, texSide, CV_8UC1, cv::Scalar(kPlate));
    if (m_sim) {
        const QImage burn = m_sim->burnImage(texSide).convertToFormat(QImage::Format_Grayscale8);
        // This header only borrows the QImage's memory, with its own row stride. The clone below
        // gives the erosion pixels of its own to write to.
        cv::Mat b(burn.height(), burn.width(), CV_8UC1, const_cast<uchar*>(burn.constBits()),
                  size_t(burn.bytesPerLine()));
        cv::Mat field8 = b(cv::Rect(0, 0, std::min(texSide, b.cols), std::min(texSide, b.rows))).clone();
        // Erosion takes the darkest neighbour, so dark lines grow by a pixel on each side: one
        // pixel of 0.25 mm becomes three.
        cv::erode(field8, field8, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3)));
        cv::Mat shaded;
        // Maps black to 45 and white to 185 linearly; a middle gray of 128 becomes about 115.
        field8.convertTo(shaded, CV_8UC1, (kPlate - kBurn) / 255.0, kBurn);
        shaded.copyTo(plate(cv::Rect(0, 0, shaded.cols, shaded.rows)));
    }

    cv::Mat mapX(size, CV_32FC1), mapY(size, CV_32FC1);
    for (int v = 0; v < size.height; ++v) {
        const cv::Vec3d* ray = m_rays.ptr<cv::Vec3d>(v);
        float* mx = mapX.ptr<float>(v);
        float* my = mapY.ptr<float>(v);
        for (int u = 0; u < size.width; ++u) {
            // The scale at which the ray reaches the plane Z = 0. From 345 mm up, a ray with Z
            // component -1 gets there at s = 345.
            const double s = -m_center[2] / ray[u][2];
            const double x = m_center[0] + s * ray[u][0];
            const double y = m_center[1] + s * ray[u][1];
            // Texture pixel centres sit at (i + 0.5) / ppm mm from the field's top-left.
            mx[u] = float((x + field / 2) * kWorkpiecePxPerMm - 0.5);
            // Y is flipped because texture rows count downwards. The field centre falls on 679.5
            // in both maps, midway between the two middle pixels of 1360.
            my[u] = float((field / 2 - y) * kWorkpiecePxPerMm - 0.5);
        }
    }
    cv::Mat frame;
    // Pixels that look past the field's edge get a gray of 90.
    cv::remap(plate, frame, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(90));

    if (m_pose >= 0) {
        const Pose& p = m_poses[size_t(m_pose)];
        const double sq = m_square;
        // The board: (w + 1) x (h + 1) squares with a white margin of one square.
        const int cols = m_boardW + 3, rows = m_boardH + 3;
        // With 10 x 7 corners of 15 mm, 13 x 10 squares make a texture of 1560 x 1200 pixels.
        cv::Mat board(int(rows * sq * kBoardPxPerMm), int(cols * sq * kBoardPxPerMm), CV_8UC1, cv::Scalar(235));
        for (int i = 0; i <= m_boardH; ++i)
            for (int j = 0; j <= m_boardW; ++j)
                if ((i + j) % 2 == 0)
                    cv::rectangle(board,
                                  cv::Rect(int((j + 1) * sq * kBoardPxPerMm), int((i + 1) * sq * kBoardPxPerMm),
                                           int(sq * kBoardPxPerMm), int(sq * kBoardPxPerMm)),
                                  cv::Scalar(25), cv::FILLED);
        // The third column of the rotation is the board's normal in world axes.
        const cv::Vec3d n(p.rotation(0, 2), p.rotation(1, 2), p.rotation(2, 2));
        const cv::Matx33d rt = p.rotation.t();
        // A point on the board's plane satisfies n . (m_center + s * ray - origin) = 0, so s is
        // this constant divided by n . ray.
        const double nd = n.dot(p.origin - m_center);
        for (int v = 0; v < size.height; ++v) {
            const cv::Vec3d* ray = m_rays.ptr<cv::Vec3d>(v);
            float* mx = mapX.ptr<float>(v);
            float* my = mapY.ptr<float>(v);
            for (int u = 0; u < size.width; ++u) {
                const double s = nd / n.dot(ray[u]);
                // The hit point in board millimetres, measured from corner (0, 0); its third
                // component is zero up to rounding.
                const cv::Vec3d local = rt * (m_center + s * ray[u] - p.origin);
                // Corner (0, 0) of the inner grid is two squares into the texture.
                mx[u] = float((local[0] + 2 * sq) * kBoardPxPerMm - 0.5);
                // For 15 mm squares, corner (0, 0) samples at 30 * 8 - 0.5 = 239.5, the border
                // between the second and third square.
                my[u] = float((local[1] + 2 * sq) * kBoardPxPerMm - 0.5);
            }
        }
        // The transparent border leaves pixels that miss the board as they are, so the workpiece
        // stays visible around it. The maps can be reused because the workpiece has already been
        // sampled.
        cv::remap(board, frame, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
    cv::Mat colour;
    cv::cvtColor(frame, colour, cv::COLOR_GRAY2BGR);
    return colour;
}

// An empty frame path returns false without touching error; other failures fill it in.
bool SimCamera::writeFrame(QString* error)
{
    if (m_framePath.isEmpty())
        return false;
    const cv::Mat frame = render();
    const QFileInfo info(m_framePath);
    QDir().mkpath(info.absolutePath());
    // Written beside the frame file and renamed over it, so that a reader
    // never sees half a picture.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.completeBaseName() + QStringLiteral(".tmp.png");
    bool ok = false;
    try {
        // imwrite picks the format from the file suffix, which is why the temporary name also ends
        // in .png.
        ok = cv::imwrite(QFile::encodeName(temp).toStdString(), frame, {cv::IMWRITE_PNG_COMPRESSION, 1});
    } catch (const cv::Exception&) {
        ok = false;
    }
    // The C function replaces an existing target, which QFile::rename refuses to do. Both names
    // share a directory, so the rename stays within one file system.
    if (ok)
        ok = ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(m_framePath).constData()) == 0;
    if (!ok && error)
        *error = QStringLiteral("cannot write %1").arg(m_framePath);
    return ok;
}

void SimCamera::refresh()
{
    if (!m_framePath.isEmpty())
        writeFrame();
}

bool SimCamera::execute(const QString& line, QTextStream& out)
{
    const QStringList w = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.isEmpty())
        return false;
    if (w[0] == QLatin1String("camera")) {
        out << "camera " << m_framePath << ", board " << m_boardW << " x " << m_boardH << " corners of " << m_square
            << " mm, pose " << m_pose << " of " << poseCount() << (m_cycle.isActive() ? " (cycling)" : "") << "\n";
        return true;
    }
    if (w[0] != QLatin1String("board") || w.size() < 2)
        return false;
    bool ok = false;
    if (w[1] == QLatin1String("off")) {
        // The timer stops first; otherwise its next tick would bring the board back.
        cycleBoard(0);
        setBoardPose(-1);
    } else if (w[1] == QLatin1String("cycle") && w.size() == 3) {
        const int ms = w[2].toInt(&ok);
        if (!ok || ms < 0)
            return false;
        cycleBoard(ms);
    } else if (w[1] == QLatin1String("size") && w.size() == 5) {
        bool okW = false, okH = false, okS = false;
        const int bw = w[2].toInt(&okW), bh = w[3].toInt(&okH);
        const float sq = w[4].toFloat(&okS);
        // The size test is negated so that NaN, which fails both comparisons, is refused as well.
        if (!okW || !okH || !okS || bw < 3 || bh < 3 || bw > 30 || bh > 30 || !(sq > 1 && sq < 100))
            return false;
        setBoard(bw, bh, sq);
        refresh();
    } else {
        const int pose = w[1].toInt(&ok);
        if (!ok || pose < 0 || pose >= poseCount())
            return false;
        cycleBoard(0);
        setBoardPose(pose);
    }
    out << "board pose " << m_pose << "\n";
    return true;
}
