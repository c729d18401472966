<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>EditMarkParamDialog</name>
    <message>
        <source>速度(毫米/秒)</source>
        <translation>Speed (mm/s)</translation>
    </message>
    <message>
        <source>标刻速度</source>
        <translation>Mark speed</translation>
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
        <source>标刻次数</source>
        <translation>Mark count</translation>
    </message>
    <message>
        <source>点数值</source>
        <translation>Dot value</translation>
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
        <source>最大速度(毫米/秒)</source>
        <translation>Max. speed (mm/s)</translation>
    </message>
    <message>
        <source>最大速度</source>
        <translation>Max. speed</translation>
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
        <source>预览速度(毫米/秒)</source>
        <translation>Preview speed (mm/s)</translation>
    </message>
    <message>
        <source>预览速度</source>
        <translation>Preview speed</translation>
    </message>
    <message>
        <source>高级参数</source>
        <translation>Advanced parameters</translation>
    </message>
</context>
<context>
    <name>EditParamTableDialog</name>
    <message>
        <source>速度(毫米/秒)</source>
        <translation>Speed (mm/s)</translation>
    </message>
    <message>
        <source>标刻速度</source>
        <translation>Mark speed</translation>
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
        <source>标刻次数</source>
        <translation>Mark count</translation>
    </message>
    <message>
        <source>点数值</source>
        <translation>Dot value</translation>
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
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>图层</source>
        <translation>Pen</translation>
    </message>
</context>
<context>
    <name>MarkPageWnd</name>
    <message>
        <source>边框预览</source>
        <translation>Frame preview</translation>
    </message>
    <message>
        <source>自定义</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>内容为空!</source>
        <translation>The document is empty!</translation>
    </message>
    <message>
        <source>设备未回复故障状态，未启动!</source>
        <translation>The machine did not report its fault state; nothing was started!</translation>
    </message>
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
        <source>开始标刻</source>
        <translation>Start marking</translation>
    </message>
    <message>
        <source>设备不支持3D功能!</source>
        <translation>The machine does not support 3D!</translation>
    </message>
    <message>
        <source>启动标刻失败！</source>
        <translation>Marking could not be started!</translation>
    </message>
    <message>
        <source>内容超出范围!</source>
        <translation>The content is out of the field!</translation>
    </message>
    <message>
        <source>停止标刻</source>
        <translation>Stop marking</translation>
    </message>
    <message>
        <source>暂停标刻</source>
        <translation>Pause marking</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>标刻未完成: %1</source>
        <translation>Marking not finished: %1</translation>
    </message>
    <message>
        <source>启动预览失败！</source>
        <translation>The preview could not be started!</translation>
    </message>
    <message>
        <source>停止预览</source>
        <translation>Stop preview</translation>
    </message>
    <message>
        <source>继续标刻</source>
        <translation>Continue marking</translation>
    </message>
    <message>
        <source>标刻时间:</source>
        <translation>Mark time:</translation>
    </message>
    <message>
        <source>次</source>
        <translation> times</translation>
    </message>
    <message>
        <source>预计剩余:</source>
        <translation>Remaining (est.):</translation>
    </message>
    <message>
        <source>回零</source>
        <translation>Return to zero</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>单次标刻</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>重复标刻</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>扩展轴标刻</source>
        <translation>Extension axis</translation>
    </message>
    <message>
        <source>飞行标刻</source>
        <translation>Flying</translation>
    </message>
    <message>
        <source>一维移动标刻</source>
        <translation>1D moving</translation>
    </message>
    <message>
        <source>深雕标刻</source>
        <translation>Deep engraving</translation>
    </message>
    <message>
        <source>旋转飞行标刻</source>
        <translation>Rotary flying</translation>
    </message>
    <message>
        <source>移动控制</source>
        <translation>Move control</translation>
    </message>
    <message>
        <source>步长</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>当前位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>后</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>复位</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>前</source>
        <translation>Front</translation>
    </message>
    <message>
        <source>点火</source>
        <translation>Laser on</translation>
    </message>
    <message>
        <source>关火</source>
        <translation>Laser off</translation>
    </message>
    <message>
        <source>对焦</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>下降</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>上升</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>类型:</source>
        <translation>Kind:</translation>
    </message>
    <message>
        <source>光纤</source>
        <translation>Fiber</translation>
    </message>
    <message>
        <source>切换</source>
        <translation>Switch</translation>
    </message>
    <message>
        <source>高级参数</source>
        <translation>Advanced parameters</translation>
    </message>
    <message>
        <source>模板管理</source>
        <translation>Templates</translation>
    </message>
    <message>
        <source>速度</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>功率</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>直径:</source>
        <translation>Diameter:</translation>
    </message>
    <message>
        <source>直径</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>图层:</source>
        <translation>Pen:</translation>
    </message>
    <message>
        <source>模板:</source>
        <translation>Template:</translation>
    </message>
    <message>
        <source>速度:</source>
        <translation>Speed:</translation>
    </message>
    <message>
        <source>功率:</source>
        <translation>Power:</translation>
    </message>
    <message>
        <source>打印控制</source>
        <translation>Marking control</translation>
    </message>
    <message>
        <source>打印方式:</source>
        <translation>Mark mode:</translation>
    </message>
    <message>
        <source>激光功率</source>
        <translation>Laser power</translation>
    </message>
    <message>
        <source>运动速度</source>
        <translation>Movement speed</translation>
    </message>
    <message>
        <source>点数值:</source>
        <translation>Dot value:</translation>
    </message>
    <message>
        <source>标刻次数:</source>
        <translation>Mark count:</translation>
    </message>
    <message>
        <source>脉冲宽度:</source>
        <translation>Pulse width:</translation>
    </message>
    <message>
        <source>调焦</source>
        <translation>Focus test</translation>
    </message>
    <message>
        <source>停止调焦</source>
        <translation>Stop focus test</translation>
    </message>
    <message>
        <source>请先停止当前任务!</source>
        <translation>Stop the running job first!</translation>
    </message>
</context>
<context>
    <name>MotorDeepSetDialog</name>
    <message>
        <source>深雕设置</source>
        <translation>Deep engraving</translation>
    </message>
    <message>
        <source>深度:</source>
        <translation>Depth:</translation>
    </message>
    <message>
        <source>步进深度:</source>
        <translation>Step depth:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>步进深度必须大于0!</source>
        <translation>The step depth must be greater than 0!</translation>
    </message>
</context>
<context>
    <name>ParamTemplateDialog</name>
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
    <message>
        <source>参数模板管理</source>
        <translation>Parameter templates</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>模板名称</source>
        <translation>Template name</translation>
    </message>
    <message>
        <source>蓝光</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>光纤</source>
        <translation>Fiber</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>模板名称输入</source>
        <translation>Template name</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>模板名称不能包含路径符号、“..”或控制字符!</source>
        <translation>A template name may not contain path separators, ".." or control characters!</translation>
    </message>
</context>
</TS>
