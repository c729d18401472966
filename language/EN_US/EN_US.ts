<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>mainframeless</name>
    <message>
        <source>当前打开文件:</source>
        <translation>Current file:</translation>
    </message>
    <message>
        <source>新建未保存</source>
        <translation>New, not saved</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>MyInputTextDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>NumInputDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>每转脉冲测量</source>
        <translation>Pulses per revolution</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>测试速度</source>
        <translation>Test speed</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ObjTreeViewDelegate</name>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>标刻</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>展开</source>
        <translation>Expand</translation>
    </message>
</context>
<context>
    <name>WaitDialog</name>
    <message>
        <source>请等待</source>
        <translation>Please wait</translation>
    </message>
</context>
<context>
    <name>DxfHelper</name>
    <message>
        <source>无法打开文件</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>DXF文件已损坏</source>
        <translation>the DXF file is damaged</translation>
    </message>
    <message>
        <source>图形过于复杂</source>
        <translation>the drawing expands to too much geometry</translation>
    </message>
    <message>
        <source>图块嵌套超过 %1 层</source>
        <translation>the drawing's blocks are nested more than %1 levels deep</translation>
    </message>
    <message>
        <source>图块 %1 插入了自身（%2）</source>
        <translation>block %1 inserts itself (%2), so the drawing has no end</translation>
    </message>
    <message>
        <source>文件中没有可导入的图形</source>
        <translation>the file holds nothing that can be imported</translation>
    </message>
    <message>
        <source>DXF文件在第 %1 行中断（%2 段没有结束），未导入任何图形</source>
        <translation>the DXF file breaks off at line %1 inside its %2 section, so nothing was imported</translation>
    </message>
    <message>
        <source>DXF文件在第 %1 行中断，文件不完整，未导入任何图形</source>
        <translation>the DXF file breaks off at line %1 and is incomplete, so nothing was imported</translation>
    </message>
</context>
<context>
    <name>EditObjectView</name>
    <message>
        <source>没有文件路径</source>
        <translation>No file path</translation>
    </message>
    <message>
        <source>数值无效</source>
        <translation>The value is not a valid number</translation>
    </message>
    <message>
        <source>设备未连接，测试未开始</source>
        <translation>The machine is not connected; the test was not started</translation>
    </message>
    <message>
        <source>测试图形 %1 x %2 mm 超出加工范围 %3 x %4 mm，测试未开始</source>
        <translation>The %1 x %2 mm test pattern does not fit the %3 x %4 mm field; the test was not started</translation>
    </message>
    <message>
        <source>测试未能开始</source>
        <translation>The test could not be started</translation>
    </message>
</context>
<context>
    <name>DevScanner</name>
    <message>
        <source>设备:</source>
        <translation>Device:</translation>
    </message>
    <message>
        <source>版本:</source>
        <translation>Version:</translation>
    </message>
</context>
<context>
    <name>CObjVector</name>
    <message>
        <source>不支持的文件类型</source>
        <translation>Unsupported file type</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>The file cannot be read</translation>
    </message>
    <message>
        <source>文件中没有可导入的图形</source>
        <translation>The file holds no drawing to import</translation>
    </message>
    <message>
        <source>无法解析DXF文件</source>
        <translation>The DXF file cannot be parsed</translation>
    </message>
    <message>
        <source>无法解析SVG文件</source>
        <translation>The SVG file cannot be parsed</translation>
    </message>
</context>
<context>
    <name>svg2QPainterPath</name>
    <message>
        <source>SVG文件不完整：在第 %1 行第 %2 列中断</source>
        <translation>The SVG file is incomplete: it breaks off at line %1, column %2</translation>
    </message>
    <message>
        <source>SVG文件第 %1 行第 %2 列不是正确的XML</source>
        <translation>The SVG file is not well-formed XML at line %1, column %2</translation>
    </message>
</context>
<context>
    <name>CObj3D</name>
    <message>
        <source>不支持的文件类型</source>
        <translation>Unsupported file type</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>The file cannot be read</translation>
    </message>
</context>
</TS>
