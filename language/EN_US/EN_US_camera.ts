<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>EditCameraWnd</name>
    <message>
        <source>摄像头</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>摄像头列表</source>
        <translation>Cameras</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>打开摄像头</source>
        <translation>Open camera</translation>
    </message>
    <message>
        <source>关闭摄像头</source>
        <translation>Close camera</translation>
    </message>
    <message>
        <source>校正摄像头</source>
        <translation>Calibrate camera</translation>
    </message>
    <message>
        <source>参数调整</source>
        <translation>Adjustments</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>曝光</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>亮度</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>饱和度</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>增益</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>未发现可用摄像头,请确认:</source>
        <translation>No camera found. Please check that:</translation>
    </message>
    <message>
        <source>设备摄像头已连接电脑</source>
        <translation>the camera is connected to the computer</translation>
    </message>
    <message>
        <source>摄像头未被其他应用占用</source>
        <translation>no other program is using the camera</translation>
    </message>
    <message>
        <source>打开摄像头失败,请确认:</source>
        <translation>The camera could not be opened. Please check that:</translation>
    </message>
</context>
<context>
    <name>CameraMain</name>
    <message>
        <source>1.畸变校正</source>
        <translation>1. Lens distortion</translation>
    </message>
    <message>
        <source>2.描点校正</source>
        <translation>2. Trace points</translation>
    </message>
    <message>
        <source>曝光调整</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>移动控制</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>提示信息</source>
        <translation>Hint</translation>
    </message>
    <message>
        <source>雕刻一个矩形，并单击图片中矩形4个角描点，描点顺序必须为：左上(1),右上(2),右下(3),左下(4)</source>
        <translation>Mark a square, then click its 4 corners in the picture in this order: top left (1), top right (2), bottom right (3), bottom left (4)</translation>
    </message>
    <message>
        <source>把校正板摆放在不同位置并拍照，至少6张，最好15张以上</source>
        <translation>Place the calibration board in different positions and capture it: at least 6 pictures, better 15 or more</translation>
    </message>
</context>
<context>
    <name>CameraTracePointsWnd</name>
    <message>
        <source>请等待显示视频</source>
        <translation>Waiting for the video</translation>
    </message>
    <message>
        <source>1.预览矩形</source>
        <translation>1. Preview square</translation>
    </message>
    <message>
        <source>2.雕刻矩形</source>
        <translation>2. Mark square</translation>
    </message>
    <message>
        <source>4.保存描点</source>
        <translation>4. Save points</translation>
    </message>
    <message>
        <source>3.滚轮缩放图片</source>
        <translation>3. Wheel zooms the picture</translation>
    </message>
    <message>
        <source>单击矩形的角描点</source>
        <translation>Click the corners of the square</translation>
    </message>
    <message>
        <source>Ctrl+Z或本按钮撤销描点</source>
        <translation>Ctrl+Z or this button removes the last point</translation>
    </message>
</context>
<context>
    <name>CameraCalibrateWnd</name>
    <message>
        <source>请等待显示视频</source>
        <translation>Waiting for the video</translation>
    </message>
    <message>
        <source>1.捕获图片(不少于6张)</source>
        <translation>1. Capture picture (at least 6)</translation>
    </message>
    <message>
        <source>2.(基于已捕获的图片)开始校正</source>
        <translation>2. Calibrate (from the captured pictures)</translation>
    </message>
    <message>
        <source>已捕获0</source>
        <translation>Captured 0</translation>
    </message>
    <message>
        <source>已捕获</source>
        <translation>Captured </translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>校正板识别失败,请检查:</source>
        <translation>The calibration board was not found. Please check:</translation>
    </message>
    <message>
        <source>1.保证图片中能看到完整的校正板</source>
        <translation>1. The whole board is in the picture</translation>
    </message>
    <message>
        <source>2.调整曝光值，避免图片中校正板过暗或者过亮</source>
        <translation>2. Adjust the exposure so that the board is neither too dark nor too bright</translation>
    </message>
    <message>
        <source>3.旋转校正板倾斜一定角度</source>
        <translation>3. Turn and tilt the board a little</translation>
    </message>
    <message>
        <source>4.尝试移动校正板到其他位置</source>
        <translation>4. Try moving the board to another place</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>设备正在标刻中</source>
        <translation>The machine is marking</translation>
    </message>
    <message>
        <source>描点个数不能大于4</source>
        <translation>There must not be more than 4 points</translation>
    </message>
    <message>
        <source>描点个数不能小于4</source>
        <translation>There must not be fewer than 4 points</translation>
    </message>
    <message>
        <source>保存成功</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>描点无法保存到磁盘，只保存在内存中</source>
        <translation>The trace points could not be saved to the disk; they are kept in memory only</translation>
    </message>
    <message>
        <source>设备未连接,描点未写入设备</source>
        <translation>No machine connected; the points were not stored on the machine</translation>
    </message>
    <message>
        <source>已捕获图片的数量不足</source>
        <translation>Not enough pictures captured</translation>
    </message>
    <message>
        <source>畸变校正失败，请重新捕获图片</source>
        <translation>The distortion calibration failed; please capture the pictures again</translation>
    </message>
    <message>
        <source>畸变校正完成</source>
        <translation>Distortion calibration done</translation>
    </message>
    <message>
        <source>误差为%1像素</source>
        <translation>Error: %1 pixels</translation>
    </message>
    <message>
        <source>误差较小，请进行下一步[描点校正]</source>
        <translation>The error is small; go on with the next step [Trace points]</translation>
    </message>
    <message>
        <source>误差勉强可以接受，请进行下一步[描点校正]</source>
        <translation>The error is just acceptable; go on with the next step [Trace points]</translation>
    </message>
    <message>
        <source>误差较大，建议重新执行[畸变校正]，并增加捕获图片的数量</source>
        <translation>The error is large; repeat [Lens distortion] with more pictures</translation>
    </message>
    <message>
        <source>虽然也可以进行下一步[描点校正]，但拍摄图片会存在偏差</source>
        <translation>You may go on with [Trace points], but the picture will be off</translation>
    </message>
    <message>
        <source>畸变校正结果无法保存到磁盘，只保存在内存中</source>
        <translation>The distortion calibration could not be saved to the disk; it is kept in memory only</translation>
    </message>
    <message>
        <source>设备未连接,校正结果未写入设备</source>
        <translation>No machine connected; the calibration was not stored on the machine</translation>
    </message>
</context>
<context>
    <name>CalibrationFile</name>
    <message>
        <source>文件大小 %1 字节，最多 %2 字节</source>
        <translation>the file is %1 bytes, at most %2</translation>
    </message>
    <message>
        <source>嵌套超过 %1 层</source>
        <translation>nested deeper than %1 levels</translation>
    </message>
    <message>
        <source>%1 不是整数</source>
        <translation>%1 is not an integer</translation>
    </message>
    <message>
        <source>%1 不是数值</source>
        <translation>%1 is not a number</translation>
    </message>
    <message>
        <source>%1 不是有限数值</source>
        <translation>%1 is not a finite number</translation>
    </message>
    <message>
        <source>%1 的值 %2 超出 %3 至 %4</source>
        <translation>%1 %2 is outside %3 to %4</translation>
    </message>
    <message>
        <source>%1 不是数值列表</source>
        <translation>%1 is not a list of numbers</translation>
    </message>
    <message>
        <source>%1 的数值个数不是偶数</source>
        <translation>%1 is not an even count of numbers</translation>
    </message>
    <message>
        <source>%1 中有点不是有限数值</source>
        <translation>a point of %1 is not a finite number</translation>
    </message>
    <message>
        <source>%3 的点 %1, %2 在画面之外</source>
        <translation>point %1, %2 of %3 is off the frame</translation>
    </message>
    <message>
        <source>%1 不是 %2 个数值的矩阵</source>
        <translation>%1 is not a matrix of %2 numbers</translation>
    </message>
    <message>
        <source>%1 中 &quot;%2&quot; 出现两次</source>
        <translation>%1 holds &quot;%2&quot; twice</translation>
    </message>
    <message>
        <source>%1 的 &quot;%2&quot; 不是整数</source>
        <translation>%1 &quot;%2&quot; is not an integer</translation>
    </message>
    <message>
        <source>%1 的元素不是双精度数</source>
        <translation>%1 is not of doubles</translation>
    </message>
    <message>
        <source>%1 含有 &quot;%2&quot;，不是矩阵的字段</source>
        <translation>%1 holds &quot;%2&quot;, no field of a matrix</translation>
    </message>
    <message>
        <source>%1 为 %2 x %3，应为 %4</source>
        <translation>%1 of %2 x %3, %4 expected</translation>
    </message>
    <message>
        <source>%1 的数值个数不是 %2 x %3</source>
        <translation>%1 holds not %2 x %3 numbers</translation>
    </message>
    <message>
        <source>%1 含有不是数值的元素</source>
        <translation>%1 holds an element that is not a number</translation>
    </message>
    <message>
        <source>相机矩阵不是 3 x 3 个双精度数</source>
        <translation>the camera matrix is not 3 x 3 doubles</translation>
    </message>
    <message>
        <source>畸变系数不是 12 个双精度数</source>
        <translation>the distortion coefficients are not 12 doubles</translation>
    </message>
    <message>
        <source>矩阵中有元素不是有限数值</source>
        <translation>a matrix element is not a finite number</translation>
    </message>
    <message>
        <source>焦距 %1, %2 像素超出范围</source>
        <translation>focal lengths of %1, %2 pixels are out of range</translation>
    </message>
    <message>
        <source>主点 %1, %2 在 %3 x %4 的画面之外</source>
        <translation>the principal point %1, %2 is off the %3 x %4 frame</translation>
    </message>
    <message>
        <source>有畸变系数超过 %1</source>
        <translation>a distortion coefficient is beyond %1</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>不是 OpenCV 存储格式的文件</source>
        <translation>not a file of OpenCV&apos;s storage</translation>
    </message>
    <message>
        <source>画面尺寸 %1 x %2 超出范围</source>
        <translation>the frame size %1 x %2 is out of range</translation>
    </message>
    <message>
        <source>低平面有 %1 个跟踪点，应为 4 个</source>
        <translation>%1 trace points on the low plane, 4 expected</translation>
    </message>
</context>
<context>
    <name>CameraManager</name>
    <message>
        <source>相机标定文件未被读取，继续使用当前的标定：</source>
        <translation>The camera calibration file was not read; the calibration in use is kept:</translation>
    </message>
</context>
</TS>
