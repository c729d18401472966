<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CustomDeepMarkSet</name>
    <message>
        <source>Z轴移动速度(mm/min):</source>
        <translation>Z move speed (mm/min):</translation>
    </message>
    <message>
        <source>深雕模式</source>
        <translation>Deep engraving</translation>
    </message>
    <message>
        <source>开启深雕模式:</source>
        <translation>Deep engraving on:</translation>
    </message>
    <message>
        <source>深度(mm):</source>
        <translation>Depth (mm):</translation>
    </message>
    <message>
        <source>步进深度(mm):</source>
        <translation>Step depth (mm):</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>起始Z坐标</source>
        <translation>Start Z</translation>
    </message>
    <message>
        <source>开启起始Z坐标:</source>
        <translation>Start Z on:</translation>
    </message>
    <message>
        <source>起始Z坐标(mm):</source>
        <translation>Start Z (mm):</translation>
    </message>
    <message>
        <source>当前Z坐标(mm):</source>
        <translation>Current Z (mm):</translation>
    </message>
    <message>
        <source>点击[上升][下降]等按钮移动当前Z坐标</source>
        <translation>Move the current Z with [Up], [Down] and the other buttons;</translation>
    </message>
    <message>
        <source>保存时把当前Z坐标设置为起始Z坐标</source>
        <translation>saving makes the current Z the start Z</translation>
    </message>
    <message>
        <source>移动步进(mm):</source>
        <translation>Move step (mm):</translation>
    </message>
    <message>
        <source>上升</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>下降</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>请连接设备后移动Z坐标</source>
        <translation>Connect a device to move Z</translation>
    </message>
    <message>
        <source>电磁阀输出延时</source>
        <translation>Solenoid output delay</translation>
    </message>
    <message>
        <source>开启电磁阀输出延时:</source>
        <translation>Output delay on:</translation>
    </message>
    <message>
        <source>输出开延时(ms):</source>
        <translation>Switch-on delay (ms):</translation>
    </message>
    <message>
        <source>正数延时开,负数提前开</source>
        <translation>positive: later, negative: earlier</translation>
    </message>
    <message>
        <source>输出关延时(ms):</source>
        <translation>Switch-off delay (ms):</translation>
    </message>
    <message>
        <source>正数延时关,不支持负数</source>
        <translation>positive: later; no negative values</translation>
    </message>
</context>
<context>
    <name>MotorMeasureDialog</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>MotorTest2Dialog</name>
    <message>
        <source>功率</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>点数值</source>
        <translation>Dot value</translation>
    </message>
    <message>
        <source>测试线条长度</source>
        <translation>Test line length</translation>
    </message>
    <message>
        <source>实测线条长度</source>
        <translation>Measured line length</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Backward</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>直径测量</source>
        <translation>Measure diameter</translation>
    </message>
    <message>
        <source>毫米脉冲数测量</source>
        <translation>Measure pulses per mm</translation>
    </message>
    <message>
        <source>正在标刻中!</source>
        <translation>Marking in progress!</translation>
    </message>
</context>
<context>
    <name>MotorTestDialog</name>
    <message>
        <source>每转脉冲测量</source>
        <translation>Measure pulses per revolution</translation>
    </message>
    <message>
        <source>当前脉冲数</source>
        <translation>Current pulse count</translation>
    </message>
    <message>
        <source>脉冲</source>
        <translation>pulses</translation>
    </message>
    <message>
        <source>测试速度</source>
        <translation>Test speed</translation>
    </message>
    <message>
        <source>脉冲/秒</source>
        <translation>pulses/s</translation>
    </message>
    <message>
        <source>手动步进脉冲</source>
        <translation>Manual step</translation>
    </message>
    <message>
        <source>开始测试</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Backward</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>停止测试</source>
        <translation>Stop test</translation>
    </message>
    <message>
        <source>未读到脉冲数,请先测试!</source>
        <translation>No pulse count has been read yet; run the test first!</translation>
    </message>
    <message>
        <source>脉冲数超出范围(%1-%2)!</source>
        <translation>The pulse count is out of range (%1-%2)!</translation>
    </message>
</context>
<context>
    <name>MotorTestZDialog</name>
    <message>
        <source>Z轴距离测量</source>
        <translation>Measure Z distance</translation>
    </message>
    <message>
        <source>移动速度</source>
        <translation>Move speed</translation>
    </message>
    <message>
        <source>脉冲/秒</source>
        <translation>pulses/s</translation>
    </message>
    <message>
        <source>测试距离</source>
        <translation>Test distance</translation>
    </message>
    <message>
        <source>实测距离</source>
        <translation>Measured distance</translation>
    </message>
    <message>
        <source>上升测试</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>下降测试</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>前进</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Backward</translation>
    </message>
    <message>
        <source>正在标刻中!</source>
        <translation>Marking in progress!</translation>
    </message>
    <message>
        <source>测试距离和实测距离必须大于0!</source>
        <translation>The test and measured distances must be greater than 0!</translation>
    </message>
</context>
<context>
    <name>SettingCaliWnd</name>
    <message>
        <source>点</source>
        <translation>Point</translation>
    </message>
    <message>
        <source>下一个</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>实际坐标</source>
        <translation>Nominal position</translation>
    </message>
    <message>
        <source>控制坐标</source>
        <translation>Control position</translation>
    </message>
    <message>
        <source>步进</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>左移</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右移</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>标刻功率</source>
        <translation>Mark power</translation>
    </message>
    <message>
        <source>预览功率</source>
        <translation>Preview power</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>加载</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>写入</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>标刻</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>设备未连接!</source>
        <translation>The device is not connected!</translation>
    </message>
    <message>
        <source>写入成功!</source>
        <translation>Written successfully!</translation>
    </message>
    <message>
        <source>写入失败!</source>
        <translation>Writing failed: the machine did not confirm every packet!</translation>
    </message>
    <message>
        <source>停止预览</source>
        <translation>Stop preview</translation>
    </message>
</context>
<context>
    <name>SettingFocusDepthWnd</name>
    <message>
        <source>焦深测量</source>
        <translation>Focus depth</translation>
    </message>
    <message>
        <source>请连接设备后操作</source>
        <translation>Connect a device first</translation>
    </message>
    <message>
        <source>速度(mm/s)</source>
        <translation>Speed (mm/s)</translation>
    </message>
    <message>
        <source>功率(%)</source>
        <translation>Power (%)</translation>
    </message>
    <message>
        <source>预览</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>开始测量</source>
        <translation>Start measuring</translation>
    </message>
    <message>
        <source>正在标刻中!</source>
        <translation>Marking in progress!</translation>
    </message>
</context>
<context>
    <name>SettingLaserWnd</name>
    <message>
        <source>激光测试</source>
        <translation>Laser test</translation>
    </message>
    <message>
        <source>激光功率(%)</source>
        <translation>Laser power (%)</translation>
    </message>
    <message>
        <source>激光频率(KHz)</source>
        <translation>Laser frequency (kHz)</translation>
    </message>
    <message>
        <source>脉冲宽度(ns)</source>
        <translation>Pulse width (ns)</translation>
    </message>
    <message>
        <source>测试时间(us)</source>
        <translation>Test time (µs)</translation>
    </message>
    <message>
        <source>注意：时间为0代表长出光</source>
        <translation>Note: a time of 0 means continuous emission</translation>
    </message>
    <message>
        <source>关激光</source>
        <translation>Laser off</translation>
    </message>
    <message>
        <source>开激光</source>
        <translation>Laser on</translation>
    </message>
    <message>
        <source>激光功率校正</source>
        <translation>Laser power correction</translation>
    </message>
    <message>
        <source>目标功率(W)</source>
        <translation>Target power (W)</translation>
    </message>
    <message>
        <source>实测功率(W)</source>
        <translation>Measured power (W)</translation>
    </message>
    <message>
        <source>写入校正</source>
        <translation>Write correction</translation>
    </message>
</context>
<context>
    <name>SettingLensHParamWnd</name>
    <message>
        <source>标刻高级参数设置</source>
        <translation>Advanced marking parameters</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>参数文件写入失败:</source>
        <translation>The parameter file could not be written:</translation>
    </message>
    <message>
        <source>功率(%)</source>
        <translation>Power (%)</translation>
    </message>
    <message>
        <source>功率</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>频率(KHz)</source>
        <translation>Frequency (kHz)</translation>
    </message>
    <message>
        <source>频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>速度(毫米/秒)</source>
        <translation>Speed (mm/s)</translation>
    </message>
    <message>
        <source>标刻速度</source>
        <translation>Mark speed</translation>
    </message>
    <message>
        <source>脉冲宽度(ns)</source>
        <translation>Pulse width (ns)</translation>
    </message>
    <message>
        <source>脉冲宽度</source>
        <translation>Pulse width</translation>
    </message>
    <message>
        <source>跳跃(毫米/秒)</source>
        <translation>Jump (mm/s)</translation>
    </message>
    <message>
        <source>跳跃速度</source>
        <translation>Jump speed</translation>
    </message>
    <message>
        <source>开光延时(微秒)</source>
        <translation>On delay (µs)</translation>
    </message>
    <message>
        <source>开激光延迟</source>
        <translation>Laser-on delay</translation>
    </message>
    <message>
        <source>关光延时(微秒)</source>
        <translation>Off delay (µs)</translation>
    </message>
    <message>
        <source>关激光延迟</source>
        <translation>Laser-off delay</translation>
    </message>
    <message>
        <source>跳跃延时(微秒)</source>
        <translation>Jump delay (µs)</translation>
    </message>
    <message>
        <source>跳跃延迟</source>
        <translation>Jump delay</translation>
    </message>
    <message>
        <source>拐角延时(微秒)</source>
        <translation>Corner delay (µs)</translation>
    </message>
    <message>
        <source>转折点延迟</source>
        <translation>Corner delay</translation>
    </message>
    <message>
        <source>结束延时(微秒)</source>
        <translation>End delay (µs)</translation>
    </message>
    <message>
        <source>标刻结束延迟</source>
        <translation>Mark end delay</translation>
    </message>
    <message>
        <source>标刻次数</source>
        <translation>Mark count</translation>
    </message>
    <message>
        <source>点数值</source>
        <translation>Dot value</translation>
    </message>
</context>
<context>
    <name>SettingMotor2Wnd</name>
    <message>
        <source>Z轴设置</source>
        <translation>Z axis</translation>
    </message>
    <message>
        <source>脉冲/mm</source>
        <translation>pulses/mm</translation>
    </message>
    <message>
        <source>毫米脉冲数</source>
        <translation>Pulses per mm</translation>
    </message>
    <message>
        <source>脉冲/秒</source>
        <translation>pulses/s</translation>
    </message>
    <message>
        <source>最小速度</source>
        <translation>Minimum speed</translation>
    </message>
    <message>
        <source>返回速度</source>
        <translation>Return speed</translation>
    </message>
    <message>
        <source>加速时间</source>
        <translation>Acceleration time</translation>
    </message>
    <message>
        <source>最大速度</source>
        <translation>Maximum speed</translation>
    </message>
    <message>
        <source>托盘模式</source>
        <translation>Tray mode</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>Z轴距离测量</source>
        <translation>Measure Z distance</translation>
    </message>
    <message>
        <source>设置Z轴原点</source>
        <translation>Set Z origin</translation>
    </message>
</context>
<context>
    <name>SettingMotorWnd</name>
    <message>
        <source>扩展轴设置</source>
        <translation>Extension axis</translation>
    </message>
    <message>
        <source>扩展轴类型</source>
        <translation>Axis kind</translation>
    </message>
    <message>
        <source>旋转轴</source>
        <translation>Rotary axis</translation>
    </message>
    <message>
        <source>夹具</source>
        <translation>Chuck</translation>
    </message>
    <message>
        <source>平移轴</source>
        <translation>Linear axis</translation>
    </message>
    <message>
        <source>脉冲</source>
        <translation>pulses</translation>
    </message>
    <message>
        <source>每转脉冲</source>
        <translation>Pulses per revolution</translation>
    </message>
    <message>
        <source>脉冲/mm</source>
        <translation>pulses/mm</translation>
    </message>
    <message>
        <source>毫米脉冲数</source>
        <translation>Pulses per mm</translation>
    </message>
    <message>
        <source>脉冲/秒</source>
        <translation>pulses/s</translation>
    </message>
    <message>
        <source>最小速度</source>
        <translation>Minimum speed</translation>
    </message>
    <message>
        <source>返回速度</source>
        <translation>Return speed</translation>
    </message>
    <message>
        <source>加速时间</source>
        <translation>Acceleration time</translation>
    </message>
    <message>
        <source>最大速度</source>
        <translation>Maximum speed</translation>
    </message>
    <message>
        <source>物体直径</source>
        <translation>Workpiece diameter</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>每转脉冲测量</source>
        <translation>Measure pulses per revolution</translation>
    </message>
    <message>
        <source>直径测量</source>
        <translation>Measure diameter</translation>
    </message>
    <message>
        <source>毫米脉冲数测量</source>
        <translation>Measure pulses per mm</translation>
    </message>
</context>
</TS>
