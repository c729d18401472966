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
<context>
    <name>RealSizeDialog</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>实际尺寸</source>
        <translation>Measured size</translation>
    </message>
    <message>
        <source>实际尺寸：</source>
        <translation>Measured size:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>调试尺寸：</source>
        <translation>Marked size:</translation>
    </message>
</context>
<context>
    <name>RedLaserParamDialog</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>红光预览参数</source>
        <translation>Red-light preview</translation>
    </message>
    <message>
        <source>预览外框</source>
        <translation>Outline only</translation>
    </message>
    <message>
        <source>预览速度</source>
        <translation>Preview speed</translation>
    </message>
</context>
<context>
    <name>SetLenOtherDialog</name>
    <message>
        <source>偏移X</source>
        <translation>Offset X</translation>
    </message>
    <message>
        <source>偏移X(mm)</source>
        <translation>Offset X (mm)</translation>
    </message>
    <message>
        <source>偏移Y</source>
        <translation>Offset Y</translation>
    </message>
    <message>
        <source>偏移Y(mm)</source>
        <translation>Offset Y (mm)</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>振镜高级参数</source>
        <translation>Galvo offsets</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>SettingLaserForm</name>
    <message>
        <source>PWM反向</source>
        <translation>Invert PWM</translation>
    </message>
    <message>
        <source>二氧化碳</source>
        <translation>CO2</translation>
    </message>
    <message>
        <source>使能</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>使能脉冲宽度设置</source>
        <translation>Enable pulse width setting</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>Signals</translation>
    </message>
    <message>
        <source>光纤</source>
        <translation>Fiber</translation>
    </message>
    <message>
        <source>关激光</source>
        <translation>Laser off</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>其它</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>内置红光</source>
        <translation>Built-in red light</translation>
    </message>
    <message>
        <source>出光信号反向</source>
        <translation>Invert laser gate</translation>
    </message>
    <message>
        <source>功率增量(%)</source>
        <translation>Power step (%)</translation>
    </message>
    <message>
        <source>功率限制</source>
        <translation>Power limit</translation>
    </message>
    <message>
        <source>品牌</source>
        <translation>Brand</translation>
    </message>
    <message>
        <source>常开</source>
        <translation>Always on</translation>
    </message>
    <message>
        <source>延时(ms)</source>
        <translation>Delay (ms)</translation>
    </message>
    <message>
        <source>开激光</source>
        <translation>Laser on</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>最大功率(%)</source>
        <translation>Maximum power (%)</translation>
    </message>
    <message>
        <source>最大频率(KHz)</source>
        <translation>Maximum frequency (kHz)</translation>
    </message>
    <message>
        <source>最小频率(KHz)</source>
        <translation>Minimum frequency (kHz)</translation>
    </message>
    <message>
        <source>查看</source>
        <translation>View</translation>
    </message>
    <message>
        <source>模拟</source>
        <translation>Analog</translation>
    </message>
    <message>
        <source>模拟量设置</source>
        <translation>Analog range</translation>
    </message>
    <message>
        <source>注意：时间0代表长出光</source>
        <translation>Note: a time of 0 keeps the laser on</translation>
    </message>
    <message>
        <source>测试时间(s)</source>
        <translation>Test time (s)</translation>
    </message>
    <message>
        <source>激光功率(%)</source>
        <translation>Laser power (%)</translation>
    </message>
    <message>
        <source>激光器</source>
        <translation>Laser source</translation>
    </message>
    <message>
        <source>激光器类型</source>
        <translation>Laser type</translation>
    </message>
    <message>
        <source>激光测试</source>
        <translation>Laser test</translation>
    </message>
    <message>
        <source>激光频率(KHz)</source>
        <translation>Laser frequency (kHz)</translation>
    </message>
    <message>
        <source>紫外</source>
        <translation>UV</translation>
    </message>
    <message>
        <source>脉冲宽度(ns)</source>
        <translation>Pulse width (ns)</translation>
    </message>
    <message>
        <source>脉冲宽度(us)</source>
        <translation>Pulse width (µs)</translation>
    </message>
    <message>
        <source>脉冲频率(KHz)</source>
        <translation>Pulse frequency (kHz)</translation>
    </message>
    <message>
        <source>范围(KHz)</source>
        <translation>Range (kHz)</translation>
    </message>
    <message>
        <source>蓝光</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>起始功率(%)</source>
        <translation>Start power (%)</translation>
    </message>
    <message>
        <source>预电离</source>
        <translation>Pre-ionisation</translation>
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
        <source>预览频率(KHz)</source>
        <translation>Preview frequency (kHz)</translation>
    </message>
    <message>
        <source>频率范围</source>
        <translation>Frequency range</translation>
    </message>
    <message>
        <source>首脉冲抑制</source>
        <translation>First-pulse suppression</translation>
    </message>
</context>
<context>
    <name>SettingLensWnd</name>
    <message>
        <source>150mm场镜</source>
        <translation>150 mm lens</translation>
    </message>
    <message>
        <source>50mm场镜</source>
        <translation>50 mm lens</translation>
    </message>
    <message>
        <source>X反向</source>
        <translation>Mirror X</translation>
    </message>
    <message>
        <source>Y反向</source>
        <translation>Mirror Y</translation>
    </message>
    <message>
        <source>偏移(mm)</source>
        <translation>Offset (mm)</translation>
    </message>
    <message>
        <source>偏移X</source>
        <translation>Offset X</translation>
    </message>
    <message>
        <source>偏移Y</source>
        <translation>Offset Y</translation>
    </message>
    <message>
        <source>其它</source>
        <translation>More</translation>
    </message>
    <message>
        <source>功率</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>功率(%)</source>
        <translation>Power (%)</translation>
    </message>
    <message>
        <source>场镜类型</source>
        <translation>Lens</translation>
    </message>
    <message>
        <source>实际尺寸必须大于0!</source>
        <translation>The measured size must be greater than 0.</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>手动测试</source>
        <translation>Test mark</translation>
    </message>
    <message>
        <source>打标速度</source>
        <translation>Marking speed</translation>
    </message>
    <message>
        <source>振镜X,Y互换</source>
        <translation>Swap galvo X and Y</translation>
    </message>
    <message>
        <source>振镜矫正</source>
        <translation>Galvo correction</translation>
    </message>
    <message>
        <source>枕形矫正系数</source>
        <translation>Pincushion</translation>
    </message>
    <message>
        <source>枕形矫正系数X</source>
        <translation>Pincushion X</translation>
    </message>
    <message>
        <source>枕形矫正系数Y</source>
        <translation>Pincushion Y</translation>
    </message>
    <message>
        <source>标刻范围</source>
        <translation>Marking field</translation>
    </message>
    <message>
        <source>梯形矫正系数</source>
        <translation>Trapezoid</translation>
    </message>
    <message>
        <source>梯形矫正系数X</source>
        <translation>Trapezoid X</translation>
    </message>
    <message>
        <source>梯形矫正系数Y</source>
        <translation>Trapezoid Y</translation>
    </message>
    <message>
        <source>比例</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>比例X</source>
        <translation>Scale X</translation>
    </message>
    <message>
        <source>比例Y</source>
        <translation>Scale Y</translation>
    </message>
    <message>
        <source>比例矫正系数</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>比例矫正系数X</source>
        <translation>Scale X</translation>
    </message>
    <message>
        <source>比例矫正系数Y</source>
        <translation>Scale Y</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>mm</translation>
    </message>
    <message>
        <source>矩形大小</source>
        <translation>Square size</translation>
    </message>
    <message>
        <source>矩形大小(mm)</source>
        <translation>Square size (mm)</translation>
    </message>
    <message>
        <source>算</source>
        <translation>Calc</translation>
    </message>
    <message>
        <source>红光参数</source>
        <translation>Red-light settings</translation>
    </message>
    <message>
        <source>红光矫正</source>
        <translation>Red-light correction</translation>
    </message>
    <message>
        <source>红光预览</source>
        <translation>Red-light preview</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>速度(mm/s)</source>
        <translation>Speed (mm/s)</translation>
    </message>
    <message>
        <source>错切矫正系数</source>
        <translation>Shear</translation>
    </message>
    <message>
        <source>错切矫正系数X</source>
        <translation>Shear X</translation>
    </message>
    <message>
        <source>错切矫正系数Y</source>
        <translation>Shear Y</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>频率(KHz)</source>
        <translation>Frequency (kHz)</translation>
    </message>
</context>
</TS>
