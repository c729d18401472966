#pragma once

#include <QObject>
#include <QString>
#include <QTextStream>
#include <QTimer>

#include <vector>

#include <opencv2/core.hpp>

class MachineSim;

// A known camera over the simulated machine's workpiece: intrinsics, a
// five-term lens distortion and a tilted pose. World coordinates are device
// millimetres (origin at the field centre, X right, Y up, Z up out of the
// workpiece).
struct SimCameraModel
{
    cv::Size frameSize{1280, 960};
    cv::Mat cameraMatrix;  // 3 x 3 double
    cv::Mat distCoeffs;    // k1, k2, p1, p2, k3
    cv::Mat rvec, tvec;    // world to camera
    double fieldMM = 340;  // side of the marking field the workpiece picture spans

    static SimCameraModel standard();
    // Distorted pixel of a world point.
    cv::Point2d project(const cv::Point3d& world) const;
};

// The simulated camera: renders what the machine burned (and, when asked, a
// chessboard in one of a set of poses) through the model and writes the frame
// to a PNG file by rename, as the camera layer of the program reads it. It
// re-renders after each job and when the board changes.
class SimCamera : public QObject
{
    Q_OBJECT
public:
    explicit SimCamera(MachineSim* sim = nullptr, QObject* parent = nullptr);

    const SimCameraModel& model() const { return m_model; }
    void setFramePath(const QString& path) { m_framePath = path; }
    QString framePath() const { return m_framePath; }

    // Inner corners along a row and a column, square side in mm.
    void setBoard(int width, int height, float squareMM);
    int poseCount() const { return int(m_poses.size()); }
    // -1: no board, the workpiece alone.
    void setBoardPose(int index);
    int boardPose() const { return m_pose; }
    // Moves the board to the next pose every `ms` milliseconds; 0 stops.
    void cycleBoard(int ms);

    cv::Mat render() const;
    // Console lines of the camera: "board N" (a pose, 0 .. poseCount - 1),
    // "board off", "board cycle MS", "board size W H SQUARE", "camera".
    // Returns false for a line that is not the camera's.
    bool execute(const QString& line, QTextStream& out);
    bool writeFrame(QString* error = nullptr);

public slots:
    void refresh();

private:
    struct Pose
    {
        cv::Matx33d rotation;  // board to world
        cv::Vec3d origin;      // board corner (0, 0) in world mm
    };
    void buildRays();
    void buildPoses();

    MachineSim* m_sim;
    SimCameraModel m_model;
    QString m_framePath;
    int m_boardW = 10, m_boardH = 7;
    float m_square = 15.0f;
    std::vector<Pose> m_poses;
    int m_pose = -1;
    cv::Mat m_rays;  // per pixel the viewing ray in world axes, CV_64FC3
    cv::Vec3d m_center;
    QTimer m_cycle;
};
