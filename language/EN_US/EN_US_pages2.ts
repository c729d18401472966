<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>EditImageWnd</name>
    <message>
        <source>图片</source>
        <translation>Image</translation>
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
        <source>清晰度</source>
        <translation>Resolution (DPI)</translation>
    </message>
    <message>
        <source>反色</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>模式选择</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>灰度</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>B/W</translation>
    </message>
    <message>
        <source>素描</source>
        <translation>Sketch</translation>
    </message>
    <message>
        <source>轮廓</source>
        <translation>Contour</translation>
    </message>
    <message>
        <source>漫画1</source>
        <translation>Cartoon 1</translation>
    </message>
    <message>
        <source>漫画2</source>
        <translation>Cartoon 2</translation>
    </message>
</context>
<context>
    <name>ObjListViewForm</name>
    <message>
        <source>多选</source>
        <translation>Multi</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>All</translation>
    </message>
    <message>
        <source>上移</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>下移</source>
        <translation>Down</translation>
    </message>
    <message>
        <source>组合</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>矢量形状</source>
        <translation>Vector shape</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>Image</translation>
    </message>
</context>
<context>
    <name>offsetWnd</name>
    <message>
        <source>偏移距离(mm)</source>
        <translation>Offset (mm)</translation>
    </message>
    <message>
        <source>保留位图内部轮廓</source>
        <translation>Keep inner bitmap outlines</translation>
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
    <name>CircleArrayWnd</name>
    <message>
        <source>环形创建</source>
        <translation>Circular array</translation>
    </message>
    <message>
        <source>起点角度</source>
        <translation>Start angle</translation>
    </message>
    <message>
        <source>终点角度</source>
        <translation>End angle</translation>
    </message>
    <message>
        <source>间隔角度</source>
        <translation>Step angle</translation>
    </message>
    <message>
        <source>复制数量</source>
        <translation>Copies</translation>
    </message>
    <message>
        <source>自旋转</source>
        <translation>Rotate copies</translation>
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
    <name>RectArrayWnd</name>
    <message>
        <source>阵列创建</source>
        <translation>Rectangular array</translation>
    </message>
    <message>
        <source>列数</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>列间距(mm)</source>
        <translation>Column gap (mm)</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>行间距(mm)</source>
        <translation>Row gap (mm)</translation>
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
    <name>MATTestArrayWnd</name>
    <message>
        <source>材料测试阵列</source>
        <translation>Material test grid</translation>
    </message>
    <message>
        <source>列(功率)</source>
        <translation>Columns (power)</translation>
    </message>
    <message>
        <source>行(速度)</source>
        <translation>Rows (speed)</translation>
    </message>
    <message>
        <source>功率最大值(%)</source>
        <translation>Max power (%)</translation>
    </message>
    <message>
        <source>速度最大值(%)</source>
        <translation>Max speed (%)</translation>
    </message>
    <message>
        <source>功率最小值(%)</source>
        <translation>Min power (%)</translation>
    </message>
    <message>
        <source>速度最小值(%)</source>
        <translation>Min speed (%)</translation>
    </message>
    <message>
        <source>列数</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>列间距(mm)</source>
        <translation>Column gap (mm)</translation>
    </message>
    <message>
        <source>行间距(mm)</source>
        <translation>Row gap (mm)</translation>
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
</TS>
