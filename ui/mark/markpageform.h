/*
 * Groups the pointers to the marking page's widgets in one plain struct and declares the lookup of
 * mark-mode texts. The pointers start as null and have to be assigned before the page uses them.
 * The struct has no destructor and deletes nothing, so the widgets live as long as their Qt
 * parents or layouts keep them.
 */
#pragma once

// Forward declarations are enough for pointers; code that calls into a widget has to include its
// header.
class ComboBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpacerItem;
class QSpinBox;
class QToolButton;
class QWidget;

// The widgets of the marking page, built by MarkPageWnd::buildForm under
// the object names the rest of the program and the tests find them by.
struct MarkPageForm {
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    // Move row and position row (G-code devices).
    QLabel* labelMove = nullptr;
    QLabel* lblMoveStep = nullptr;
    QDoubleSpinBox* spinMoveStep = nullptr;
    QLabel* lblMoveStepUnit = nullptr;
    QLabel* lblMoveCurPos = nullptr;
    QLabel* lblMoveCurPosValue = nullptr;
    // Spacer items are not widgets and have no hide(), so the page collapses them by changing
    // their size to 0 x 0.
    QSpacerItem* spacerPosLeft = nullptr;
    QSpacerItem* spacerPosRight = nullptr;
    QGroupBox* groupBoxMove = nullptr;
    QToolButton* toolBtnMoveBack = nullptr;
    QToolButton* toolBtnMoveLeft = nullptr;
    QToolButton* toolBtnMoveReset = nullptr;
    QToolButton* toolBtnMoveRight = nullptr;
    QToolButton* toolBtnMoveFront = nullptr;
    QPushButton* btnLaserOn = nullptr;
    QPushButton* btnLaserOff = nullptr;
    QLabel* labelHLineMove = nullptr;
    // Focus row, no behaviour.
    QLabel* labelFoucs = nullptr;
    QGroupBox* groupBoxFoucs = nullptr;
    QToolButton* toolBtnFoucsAuto = nullptr;
    QToolButton* toolBtnFoucsDown = nullptr;
    QToolButton* toolBtnFoucsUp = nullptr;
    QPushButton* btnPreview_2 = nullptr;
    // Parameter group.
    QGroupBox* groupBox = nullptr;
    QLabel* lblTypeName = nullptr;
    QLabel* lblType = nullptr;
    QPushButton* btnChanged = nullptr;
    ComboBox* cmbPen = nullptr;
    QPushButton* btnHighParam = nullptr;
    ComboBox* cmbMode = nullptr;
    QPushButton* btnParamTemplate = nullptr;
    QDoubleSpinBox* dspinSpeed = nullptr;
    QDoubleSpinBox* dspinPower = nullptr;
    QLabel* lblMotor1Diameter = nullptr;
    QDoubleSpinBox* dspinMotor1Diameter = nullptr;
    QLabel* lblMotor1DiameterUnit = nullptr;
    // One button for two mark modes: its text and its action both follow the stored mode.
    QPushButton* btnRetutnZero = nullptr;
    QLabel* labelHLineFoucs = nullptr;
    // Print control and the pen's main parameters.
    QLabel* label_8 = nullptr;
    QLabel* lblMarkMode = nullptr;
    // The page removes some modes from this list, so an item's index is not its mode number; items
    // are matched by text.
    ComboBox* cmbMarkMode = nullptr;
    QLabel* labelPower = nullptr;
    QSlider* sliderPower = nullptr;
    QLabel* labelSpeed = nullptr;
    QSlider* sliderSpeed = nullptr;
    QLabel* lblMarkPoint = nullptr;
    QSpinBox* spinMarkPoint = nullptr;
    QLabel* lblRepeatCount = nullptr;
    QSpinBox* spinRepeatCount = nullptr;
    QLabel* lblDPI = nullptr;
    QSpinBox* spinDPI = nullptr;
    QLabel* lblPulseWidth = nullptr;
    QDoubleSpinBox* spinPulseWidth = nullptr;
    QPushButton* btnAdjustFocus = nullptr;
    // Job control.
    QFrame* frame = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnMark = nullptr;
    QPushButton* btnPauseMark = nullptr;
    QLabel* label_11 = nullptr;
    QLabel* lblTime = nullptr;
    QLabel* lblRemainTime = nullptr;
    QProgressBar* progressBar = nullptr;
};

// An incomplete type is allowed as the return type of a function that is only declared.
class QString;

namespace MarkPageTexts {
// Upper bound for loops over mode(): valid indexes run from 0 to kModeCount - 1.
constexpr int kModeCount = 7;
// The translated item text of mark mode 0..6.
QString mode(int index);
} // namespace MarkPageTexts
