#pragma once

// Property-map keys of the text, bar-code, image, 3D and vector kinds, and the
// fixed names their marking-data maps carry. The names are shared with the
// property pages, the undo commands and the document file: spelled exactly.
namespace KindKey {

// text, date-time and serial-number text
constexpr char TextFontName[] = "TextFontName";
constexpr char TextLetterSpacing[] = "TextLetterSpacing";
constexpr char TextLineSpacing[] = "TextLineSpacing";
constexpr char TextFontHeight[] = "TextFontHeight";
constexpr char Text[] = "Text";
constexpr char TextItalic[] = "TextItalic";
constexpr char TextBold[] = "TextBold";
constexpr char TextAlign[] = "TextAlign";
constexpr char TextArcEnable[] = "TextArcEnable";
constexpr char TextArcCenter[] = "TextArcCenter";
constexpr char TextArcRotateDirection[] = "TextArcRotateDirection";
constexpr char TextArcCharDirection[] = "TextArcCharDirection";
constexpr char TextArcRadius[] = "TextArcRadius";
constexpr char TextArcStartAngle[] = "TextArcStartAngle";
constexpr char TextArcArrangeType[] = "TextArcArrangeType";
constexpr char TextArcSpacingStep[] = "TextArcSpacingStep";
constexpr char TextArcSweepAngle[] = "TextArcSweepAngle";
constexpr char TextDatetimeFormat[] = "TextDatetimeFormat";
constexpr char TextDatetimeOffsetSec[] = "TextDatetimeOffsetSec";
constexpr char SerialStartNum[] = "SerialStartNum";
constexpr char SerialEndNum[] = "SerialEndNum";
constexpr char SerialCurNum[] = "SerialCurNum";
constexpr char SerialStepNum[] = "SerialStepNum";
constexpr char SerialStartFix[] = "SerialStartFix";
constexpr char SerialEndFix[] = "SerialEndFix";

// bar code
constexpr char BarCodeType[] = "BarCodeType";
constexpr char BarCodeText[] = "BarCodeText";
constexpr char BarCodeOption1[] = "BarCodeOption1";
constexpr char BarCodeOption2[] = "BarCodeOption2";
constexpr char BarCodeOption3[] = "BarCodeOption3";
constexpr char BarCodeReverse[] = "BarCodeReverse";
constexpr char BarCodeBorderL[] = "BarCodeBorderL";
constexpr char BarCodeBorderR[] = "BarCodeBorderR";
constexpr char BarCodeBorderT[] = "BarCodeBorderT";
constexpr char BarCodeBorderB[] = "BarCodeBorderB";

// image
constexpr char ImageFilePath[] = "ImageFilePath";
constexpr char ImageFinalMode[] = "ImageFinalMode";
constexpr char ImageThreshold[] = "ImageThreshold";
constexpr char ImageLight[] = "ImageLight";
constexpr char ImageContrast[] = "ImageContrast";
constexpr char ImageInverse[] = "ImageInverse";
constexpr char ImageMinRect[] = "ImageMinRect";
constexpr char ImageUserDpi[] = "ImageUserDpi";
constexpr char ImageUserDpiX[] = "ImageUserDpiX";
constexpr char ImageUserDpiY[] = "ImageUserDpiY";
constexpr char Image3DIsHeightImg[] = "3DIsHeightImg";
constexpr char Image3DAntiMark[] = "3DAntiMark";

// 3D model
constexpr char Obj3DDensity[] = "3DDensity";
constexpr char Obj3DObjDirection[] = "3DObjDirection";
constexpr char Obj3DHasTexture[] = "3DHasTexture";
constexpr char Obj3DTextureEnable[] = "3DTextureEnable";
constexpr char Obj3DTest[] = "3DTest";
constexpr char ReOpenAllObject[] = "ReOpenAllObject";

// vector rectangle
constexpr char VectorRectX[] = "VectorRectX";
constexpr char VectorRectY[] = "VectorRectY";
constexpr char VectorRectWidth[] = "VectorRectWidth";
constexpr char VectorRectHeight[] = "VectorRectHeight";
constexpr char VectorRectRadius[] = "VectorRectRadius";
constexpr char VectorRectTLRadius[] = "VectorRectTLRadius";
constexpr char VectorRectTRRadius[] = "VectorRectTRRadius";
constexpr char VectorRectBRRadius[] = "VectorRectBRRadius";
constexpr char VectorRectBLRadius[] = "VectorRectBLRadius";

} // namespace KindKey

// Enumerations these kinds keep in their maps.
namespace KindValue {

enum ImageMode { ImageGray = 1, ImageBlack = 2, ImageSketch = 3, ImageWoodcut = 4, ImageManhua = 5,
                 ImageManhua2 = 6 };
constexpr int Image3DTypeRelief = 4;   // "3DType" of a relief (height-map) job
constexpr int Obj3DTypePointCloud = 1; // "3DType" whose data comes through getAsyncData
constexpr int Obj3DTypeKeepZ = 3;      // "3DType" that keeps its Z length when X/Y change

} // namespace KindValue
