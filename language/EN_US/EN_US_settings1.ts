<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>SettingMain</name>
    <message>
        <source>通用设置</source>
        <translation>General</translation>
    </message>
    <message>
        <source>激光设置</source>
        <translation>Laser</translation>
    </message>
    <message>
        <source>激光测试</source>
        <translation>Laser test</translation>
    </message>
    <message>
        <source>振镜校准</source>
        <translation>Galvo</translation>
    </message>
    <message>
        <source>校准</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>焦深测量</source>
        <translation>Focus depth</translation>
    </message>
    <message>
        <source>标刻参数</source>
        <translation>Marking parameters</translation>
    </message>
    <message>
        <source>扩展轴参数</source>
        <translation>Extension axis</translation>
    </message>
    <message>
        <source>Z轴参数</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>关于软件</source>
        <translation>About</translation>
    </message>
</context>
<context>
    <name>SettingPage</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>SettingAboutWnd</name>
    <message>
        <source>修改设备ID</source>
        <translation>Change device ID</translation>
    </message>
    <message>
        <source>修改设备型号</source>
        <translation>Change device model</translation>
    </message>
    <message>
        <source>关于软件</source>
        <translation>About</translation>
    </message>
    <message>
        <source>关闭后设备将不再检测倾斜、开盖、火焰和风扇故障,是否关闭告警检测?</source>
        <translation>The machine will no longer detect tilt, open cover, flame or fan faults. Switch fault detection off?</translation>
    </message>
    <message>
        <source>关闭告警检测</source>
        <translation>Switch fault detection off</translation>
    </message>
    <message>
        <source>升级固件:</source>
        <translation>Firmware upgrade:</translation>
    </message>
    <message>
        <source>升级过程中请勿断开设备,是否开始升级固件?</source>
        <translation>Do not disconnect the machine during the upgrade. Start the firmware upgrade?</translation>
    </message>
    <message>
        <source>升级进度:</source>
        <translation>Upgrade progress: </translation>
    </message>
    <message>
        <source>可升级固件版本为</source>
        <translation>Firmware version in the file: </translation>
    </message>
    <message>
        <source>固件信息:</source>
        <translation>Firmware information: </translation>
    </message>
    <message>
        <source>固件升级超时,请检查设备连接后重试!</source>
        <translation>The firmware upgrade timed out. Check the connection to the machine and try again.</translation>
    </message>
    <message>
        <source>固件文件不完整!</source>
        <translation>The firmware file is incomplete.</translation>
    </message>
    <message>
        <source>固件文件无效!</source>
        <translation>The firmware file is not valid for this machine.</translation>
    </message>
    <message>
        <source>开始升级</source>
        <translation>Start upgrade</translation>
    </message>
    <message>
        <source>当前固件版本:</source>
        <translation>Firmware version: </translation>
    </message>
    <message>
        <source>当前固件版本:请连接设备</source>
        <translation>Firmware version: please connect a machine</translation>
    </message>
    <message>
        <source>当前设备ID:</source>
        <translation>Device ID: </translation>
    </message>
    <message>
        <source>当前设备ID:请连接设备</source>
        <translation>Device ID: please connect a machine</translation>
    </message>
    <message>
        <source>当前设备型号:</source>
        <translation>Device model: </translation>
    </message>
    <message>
        <source>当前设备型号:请连接设备</source>
        <translation>Device model: please connect a machine</translation>
    </message>
    <message>
        <source>当前软件版本:</source>
        <translation>Software version: </translation>
    </message>
    <message>
        <source>无法读取固件文件!</source>
        <translation>The firmware file cannot be read.</translation>
    </message>
    <message>
        <source>无法读取固件文件信息!</source>
        <translation>The firmware file's information cannot be read.</translation>
    </message>
    <message>
        <source>未读取到设备固件版本,请重新连接设备!</source>
        <translation>The machine's firmware version has not been read. Please connect the machine again.</translation>
    </message>
    <message>
        <source>特殊功能</source>
        <translation>Special functions</translation>
    </message>
    <message>
        <source>要求当前固件版本不低于</source>
        <translation> requires machine firmware </translation>
    </message>
    <message>
        <source>许可协议</source>
        <translation>Licences</translation>
    </message>
    <message>
        <source>设备ID长度必须为8</source>
        <translation>The device ID must be 8 characters long</translation>
    </message>
    <message>
        <source>设备型号不能超过20个字节!</source>
        <translation>The device model may not exceed 20 bytes.</translation>
    </message>
    <message>
        <source>设备故障检测已关闭</source>
        <translation>Fault detection of the machine is off</translation>
    </message>
    <message>
        <source>该固件要求当前固件版本不低于%1,设备固件版本为%2,无法升级!</source>
        <translation>This firmware requires machine firmware %1 or newer; the machine has %2. It cannot be upgraded.</translation>
    </message>
    <message>
        <source>请输入设备ID(长度必须为8)</source>
        <translation>Enter the device ID (8 characters)</translation>
    </message>
    <message>
        <source>请输入设备型号</source>
        <translation>Enter the device model</translation>
    </message>
    <message>
        <source>请连接设备</source>
        <translation>please connect a machine</translation>
    </message>
    <message>
        <source>选择固件</source>
        <translation>Choose firmware</translation>
    </message>
</context>
<context>
    <name>SettingCommonWnd</name>
    <message>
        <source>Ctrl+按键</source>
        <translation>Ctrl+arrow key</translation>
    </message>
    <message>
        <source>Ctrl+按键(mm)</source>
        <translation>Ctrl+arrow key (mm)</translation>
    </message>
    <message>
        <source>Hatch转为线条</source>
        <translation>Hatch as lines</translation>
    </message>
    <message>
        <source>Shift+按键</source>
        <translation>Shift+arrow key</translation>
    </message>
    <message>
        <source>Shift+按键(mm)</source>
        <translation>Shift+arrow key (mm)</translation>
    </message>
    <message>
        <source>dxf文件解析</source>
        <translation>DXF import</translation>
    </message>
    <message>
        <source>上下左右键移动对象</source>
        <translation>Move objects with the arrow keys</translation>
    </message>
    <message>
        <source>启动时打开上次文件</source>
        <translation>Open the last file at start-up</translation>
    </message>
    <message>
        <source>启用扫描WiFi/网络设备</source>
        <translation>Scan for Wi-Fi/network devices</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>尺寸(mm)</source>
        <translation>Size (mm)</translation>
    </message>
    <message>
        <source>开盖急停</source>
        <translation>Stop when the cover opens</translation>
    </message>
    <message>
        <source>按键</source>
        <translation>Arrow key</translation>
    </message>
    <message>
        <source>按键(mm)</source>
        <translation>Arrow key (mm)</translation>
    </message>
    <message>
        <source>标刻范围</source>
        <translation>Marking field</translation>
    </message>
    <message>
        <source>火焰故障</source>
        <translation>Flame fault</translation>
    </message>
    <message>
        <source>设备故障检测</source>
        <translation>Machine fault detection</translation>
    </message>
    <message>
        <source>设备故障检测已关闭</source>
        <translation>Fault detection of the machine is off</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>通用</source>
        <translation>General</translation>
    </message>
    <message>
        <source>防倾斜</source>
        <translation>Tilt protection</translation>
    </message>
    <message>
        <source>需重启软件才生效,是否立即重启?</source>
        <translation>The change takes effect after a restart. Restart now?</translation>
    </message>
    <message>
        <source>预览功率</source>
        <translation>Preview power</translation>
    </message>
    <message>
        <source>预览功率(%)</source>
        <translation>Preview power (%)</translation>
    </message>
    <message>
        <source>预览参数</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>风扇故障</source>
        <translation>Fan fault</translation>
    </message>
</context>
</TS>
