<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Edit3DWnd</name>
    <message>
        <source>模式</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>玻璃内雕</source>
        <translation>In-glass</translation>
    </message>
    <message>
        <source>浮雕</source>
        <translation>Relief</translation>
    </message>
    <message>
        <source>密度</source>
        <translation>Density</translation>
    </message>
    <message>
        <source>分层数</source>
        <translation>Layers</translation>
    </message>
    <message>
        <source>点间距(mm)</source>
        <translation>Dot pitch (mm)</translation>
    </message>
    <message>
        <source>锁定长宽高比例</source>
        <translation>Lock L/W/H ratio</translation>
    </message>
    <message>
        <source>长/X(mm)</source>
        <translation>Length/X (mm)</translation>
    </message>
    <message>
        <source>宽/Y(mm)</source>
        <translation>Width/Y (mm)</translation>
    </message>
    <message>
        <source>高/Z(mm)</source>
        <translation>Height/Z (mm)</translation>
    </message>
    <message>
        <source>中心偏移(mm)</source>
        <translation>Center offset (mm)</translation>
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
        <translation>Material height ratio</translation>
    </message>
    <message>
        <source>使用纹理</source>
        <translation>Use texture</translation>
    </message>
    <message>
        <source>对比度</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>反色</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>反向</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>移动Z轴</source>
        <translation>Move Z axis</translation>
    </message>
    <message>
        <source>3D模型</source>
        <translation>3D model</translation>
    </message>
    <message>
        <source>锁定长宽比例</source>
        <translation>Lock L/W ratio</translation>
    </message>
    <message>
        <source>反雕</source>
        <translation>Reverse engraving</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>标刻高度不能大于材料高度</source>
        <translation>The marking height cannot exceed the material height</translation>
    </message>
    <message>
        <source>已自动修正，请确认!</source>
        <translation>It was corrected; please check!</translation>
    </message>
</context>
<context>
    <name>EditTextFillWnd</name>
    <message>
        <source>填充</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>启用</source>
        <translation>Enable</translation>
    </message>
    <message>
        <source>角度</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>线间距</source>
        <translation>Line spacing</translation>
    </message>
    <message>
        <source>轮廓</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>轮廓优先</source>
        <translation>Outline first</translation>
    </message>
    <message>
        <source>填充方式</source>
        <translation>Fill pattern</translation>
    </message>
    <message>
        <source>高级参数</source>
        <translation>Advanced</translation>
    </message>
    <message>
        <source>边距</source>
        <translation>Margin</translation>
    </message>
    <message>
        <source>直线缩进</source>
        <translation>Line indent</translation>
    </message>
    <message>
        <source>边界环数</source>
        <translation>Border loops</translation>
    </message>
    <message>
        <source>环间距</source>
        <translation>Loop spacing</translation>
    </message>
    <message>
        <source>平均分布填充线</source>
        <translation>Distribute lines evenly</translation>
    </message>
</context>
<context>
    <name>EditVecRectWnd</name>
    <message>
        <source>圆角矩形</source>
        <translation>Rounded rectangle</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>角半径(mm)</source>
        <translation>Corner radius (mm)</translation>
    </message>
    <message>
        <source>左上角</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>右上角</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>右下角</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>左下角</source>
        <translation>Bottom left</translation>
    </message>
</context>
<context>
    <name>EditVectorWnd</name>
    <message>
        <source>矢量</source>
        <translation>Vector</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>角半径(mm)</source>
        <translation>Corner radius (mm)</translation>
    </message>
</context>
</TS>
