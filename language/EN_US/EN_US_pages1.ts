<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>EditBarWnd</name>
    <message>
        <source>条码</source>
        <translation>Bar code</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>二维码</source>
        <translation>2D code</translation>
    </message>
    <message>
        <source>条形码</source>
        <translation>Linear code</translation>
    </message>
    <message>
        <source>对象名</source>
        <translation>Object name</translation>
    </message>
    <message>
        <source>内容输入</source>
        <translation>Content</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>容错率</source>
        <translation>Error correction</translation>
    </message>
    <message>
        <source>边框类型</source>
        <translation>Frame type</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>左右</source>
        <translation>Left and right</translation>
    </message>
    <message>
        <source>上下</source>
        <translation>Top and bottom</translation>
    </message>
    <message>
        <source>四周</source>
        <translation>All sides</translation>
    </message>
    <message>
        <source>错误纠正级</source>
        <translation>Correction level</translation>
    </message>
    <message>
        <source>矩阵</source>
        <translation>Matrix</translation>
    </message>
    <message>
        <source>边框宽度(mm)</source>
        <translation>Frame width (mm)</translation>
    </message>
    <message>
        <source>空白(mm)</source>
        <translation>Quiet zone (mm)</translation>
    </message>
    <message>
        <source>固定大小</source>
        <translation>Fixed size</translation>
    </message>
    <message>
        <source>条码反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>显示文字</source>
        <translation>Show text</translation>
    </message>
    <message>
        <source>边框(mm)</source>
        <translation>Frame (mm)</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>单线</source>
        <translation>Single line</translation>
    </message>
    <message>
        <source>双线</source>
        <translation>Double line</translation>
    </message>
    <message>
        <source>点阵 </source>
        <translation>Dot matrix </translation>
    </message>
    <message>
        <source>字高(mm)</source>
        <translation>Text height (mm)</translation>
    </message>
    <message>
        <source>间距(mm)</source>
        <translation>Spacing (mm)</translation>
    </message>
    <message>
        <source>偏移X(mm)</source>
        <translation>Offset X (mm)</translation>
    </message>
    <message>
        <source>偏移Y(mm)</source>
        <translation>Offset Y (mm)</translation>
    </message>
    <message>
        <source>宽高比</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>笔号</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>修改条码</source>
        <translation>Edit bar code</translation>
    </message>
    <message>
        <source>请输入文本</source>
        <translation>Enter the text</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
</context>
<context>
    <name>EditPlane3D</name>
    <message>
        <source>3D雕刻</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>玻璃内雕</source>
        <translation>Glass</translation>
    </message>
    <message>
        <source>深度图浮雕</source>
        <translation>Relief</translation>
    </message>
    <message>
        <source>间距(mm)</source>
        <translation>Spacing (mm)</translation>
    </message>
    <message>
        <source>高度/Z(mm)</source>
        <translation>Height/Z (mm)</translation>
    </message>
    <message>
        <source>中心偏移(mm)</source>
        <translation>Centre offset (mm)</translation>
    </message>
    <message>
        <source>角度步进(°)</source>
        <translation>Angle step (°)</translation>
    </message>
    <message>
        <source>材料高度(mm)</source>
        <translation>Material height (mm)</translation>
    </message>
    <message>
        <source>材料高度比例</source>
        <translation>Material ratio</translation>
    </message>
    <message>
        <source>反雕</source>
        <translation>Inverse</translation>
    </message>
    <message>
        <source>移动Z轴</source>
        <translation>Move Z</translation>
    </message>
    <message>
        <source>滚轴反向</source>
        <translation>Reverse roller</translation>
    </message>
</context>
<context>
    <name>EditTextWnd</name>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>对象名</source>
        <translation>Object name</translation>
    </message>
    <message>
        <source>文本输入</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>单线</source>
        <translation>Single line</translation>
    </message>
    <message>
        <source>双线</source>
        <translation>Double line</translation>
    </message>
    <message>
        <source>点阵</source>
        <translation>Dot matrix</translation>
    </message>
    <message>
        <source>大小</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>字宽</source>
        <translation>Char width</translation>
    </message>
    <message>
        <source>固定字宽</source>
        <translation>Fixed width</translation>
    </message>
    <message>
        <source>宽高比</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>居左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>居右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>倾斜角度</source>
        <translation>Slant angle</translation>
    </message>
    <message>
        <source>字间距</source>
        <translation>Letter spacing</translation>
    </message>
    <message>
        <source>行间距</source>
        <translation>Line spacing</translation>
    </message>
    <message>
        <source>对齐</source>
        <translation>Align</translation>
    </message>
    <message>
        <source>样式</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>实心</source>
        <translation>Solid</translation>
    </message>
    <message>
        <source>空心</source>
        <translation>Hollow</translation>
    </message>
    <message>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>粗体</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>弧形文字</source>
        <translation>Arc text</translation>
    </message>
    <message>
        <source>弧形方向</source>
        <translation>Arc direction</translation>
    </message>
    <message>
        <source>顺时针</source>
        <translation>Clockwise</translation>
    </message>
    <message>
        <source>逆时针</source>
        <translation>Anticlockwise</translation>
    </message>
    <message>
        <source>字符方向</source>
        <translation>Char direction</translation>
    </message>
    <message>
        <source>向外</source>
        <translation>Outward</translation>
    </message>
    <message>
        <source>向内</source>
        <translation>Inward</translation>
    </message>
    <message>
        <source>半径</source>
        <translation>Radius</translation>
    </message>
    <message>
        <source>起始角度</source>
        <translation>Start angle</translation>
    </message>
    <message>
        <source>排列方式</source>
        <translation>Arrange by</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>角度范围</source>
        <translation>Angle range</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>Hide</translation>
    </message>
    <message>
        <source>修改文字</source>
        <translation>Edit text</translation>
    </message>
    <message>
        <source>请输入文本</source>
        <translation>Enter the text</translation>
    </message>
</context>
</TS>
