<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>devWnd</name>
    <message>
        <source>设备未连接</source>
        <translation>No device connected</translation>
    </message>
    <message>
        <source>未连接设备</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>连接设备</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>断开设备</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>已连接设备</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>未发现设备!</source>
        <translation>No device found!</translation>
    </message>
    <message>
        <source>正在连接...</source>
        <translation>Connecting...</translation>
    </message>
</context>
<context>
    <name>CommonScanDev</name>
    <message>
        <source>连接设备</source>
        <translation>Connect device</translation>
    </message>
    <message>
        <source>WiFi/网络</source>
        <translation>Wi-Fi/Network</translation>
    </message>
    <message>
        <source>设备列表</source>
        <translation>Devices</translation>
    </message>
    <message>
        <source>未发现可用设备</source>
        <translation>No device available</translation>
    </message>
    <message>
        <source>扫描设备</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>请选择一个设备</source>
        <translation>Please select a device</translation>
    </message>
    <message>
        <source>所选设备没有网络地址，无法连接</source>
        <translation>The selected device has no network address; it cannot be connected</translation>
    </message>
    <message>
        <source>所选设备没有串口，无法连接</source>
        <translation>The selected device has no serial port; it cannot be connected</translation>
    </message>
</context>
<context>
    <name>CommonZAxisSet</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>Z轴设置</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>请连接设备后移动Z轴</source>
        <translation>Connect a device to move the Z axis</translation>
    </message>
    <message>
        <source>托盘模式:</source>
        <translation>Tray mode:</translation>
    </message>
    <message>
        <source>移动距离(mm):</source>
        <translation>Distance (mm):</translation>
    </message>
    <message>
        <source>移动速度(脉冲/秒):</source>
        <translation>Speed (pulses/s):</translation>
    </message>
    <message>
        <source>上升</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下降</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>To zero</translation>
    </message>
    <message>
        <source>调焦</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>当前Z坐标(mm):</source>
        <translation>Current Z (mm):</translation>
    </message>
    <message>
        <source>设置当前Z坐标为Z轴原点</source>
        <translation>Make the current Z the origin</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>QWMainWindow</name>
    <message>
        <source>设备倾斜!</source>
        <translation>The machine is tilted!</translation>
    </message>
    <message>
        <source>安全门被打开!</source>
        <translation>The safety door is open!</translation>
    </message>
    <message>
        <source>火焰故障!</source>
        <translation>Flame fault!</translation>
    </message>
    <message>
        <source>风扇故障!</source>
        <translation>Fan fault!</translation>
    </message>
    <message>
        <source>读取设备初始化信息失败</source>
        <translation>Reading the machine's settings failed</translation>
    </message>
    <message>
        <source>读取设备信息lensize错误</source>
        <translation>The machine reported a wrong lens size</translation>
    </message>
    <message>
        <source>请联系厂家升级设备</source>
        <translation>Please ask the manufacturer to update the machine</translation>
    </message>
    <message>
        <source>串口打开失败</source>
        <translation>The serial port could not be opened</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>上传失败，请确认连接正常!</source>
        <translation>Upload failed; please check the connection!</translation>
    </message>
    <message>
        <source>文件过大，不支持</source>
        <translation>The file is too large to be sent</translation>
    </message>
    <message>
        <source>请联系厂家</source>
        <translation>Please contact the manufacturer</translation>
    </message>
    <message>
        <source>3D文件格式不正确，解析失败!</source>
        <translation>The 3D file could not be read: wrong format!</translation>
    </message>
    <message>
        <source>摄像头错误，请检查摄像头连接是否正常!</source>
        <translation>Camera error; please check the camera's connection!</translation>
    </message>
    <message>
        <source>打开文件失败</source>
        <translation>Opening the file failed</translation>
    </message>
    <message>
        <source>错误原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>启动时无法写入设置文件</source>
        <translation>The settings file could not be written at start</translation>
    </message>
    <message>
        <source>设置无法保存到磁盘，更改未生效</source>
        <translation>The setting could not be saved to the disk; the change did not take effect</translation>
    </message>
    <message>
        <source>设备中的相机校正无法保存到磁盘，本机的校正文件未更新</source>
        <translation>The machine's camera calibration could not be saved to the disk; this computer's calibration file was not updated</translation>
    </message>
</context>
</TS>
