<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>PositionWnd</name>
    <message>
        <source>位置(mm)</source>
        <translation>Position (mm)</translation>
    </message>
    <message>
        <source>x</source>
        <translation>x</translation>
    </message>
    <message>
        <source>y</source>
        <translation>y</translation>
    </message>
    <message>
        <source>尺寸(mm)</source>
        <translation>Size (mm)</translation>
    </message>
    <message>
        <source>宽</source>
        <translation>W</translation>
    </message>
    <message>
        <source>高</source>
        <translation>H</translation>
    </message>
    <message>
        <source>旋转角度</source>
        <translation>Rotate step</translation>
    </message>
    <message>
        <source>选择标刻</source>
        <translation>Mark selected</translation>
    </message>
</context>
<context>
    <name>QWMainWindow</name>
    <message>
        <source>MDI应用程序</source>
        <translation>MDI application</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>Tool bar</translation>
    </message>
    <message>
        <source>新建文档</source>
        <translation>New document</translation>
    </message>
    <message>
        <source>新建文档窗口</source>
        <translation>New document window</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>退出本系统</source>
        <translation>Quit the program</translation>
    </message>
    <message>
        <source>打开文档</source>
        <translation>Open document</translation>
    </message>
    <message>
        <source>MDI模式</source>
        <translation>MDI mode</translation>
    </message>
    <message>
        <source>窗口模式或页面模式</source>
        <translation>Window mode or page mode</translation>
    </message>
    <message>
        <source>级联展开</source>
        <translation>Cascade</translation>
    </message>
    <message>
        <source>窗口级联展开</source>
        <translation>Cascade the windows</translation>
    </message>
    <message>
        <source>平铺展开</source>
        <translation>Tile</translation>
    </message>
    <message>
        <source>窗口平铺展开</source>
        <translation>Tile the windows</translation>
    </message>
    <message>
        <source>关闭全部</source>
        <translation>Close all</translation>
    </message>
    <message>
        <source>关闭所有窗口</source>
        <translation>Close all windows</translation>
    </message>
    <message>
        <source>图像</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>添加图像</source>
        <translation>Add an image</translation>
    </message>
    <message>
        <source>文本</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>添加文本</source>
        <translation>Add a text</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>形状</source>
        <translation>Shape</translation>
    </message>
    <message>
        <source>手绘</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>矢量</source>
        <translation>Vector</translation>
    </message>
    <message>
        <source>条码</source>
        <translation>Barcode</translation>
    </message>
    <message>
        <source>插入</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>拖动</source>
        <translation>Pan</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>平移</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Ctrl+=</source>
        <translation>Ctrl+=</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Ctrl+-</source>
        <translation>Ctrl+-</translation>
    </message>
    <message>
        <source>查看所有对象</source>
        <translation>View all objects</translation>
    </message>
    <message>
        <source>查看选中对象</source>
        <translation>View selection</translation>
    </message>
    <message>
        <source>查看工作区</source>
        <translation>View work area</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>填充</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>偏移</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>阵列</source>
        <translation>Array</translation>
    </message>
    <message>
        <source>对齐</source>
        <translation>Align</translation>
    </message>
    <message>
        <source>排列</source>
        <translation>Order</translation>
    </message>
    <message>
        <source>合并</source>
        <translation>Combine</translation>
    </message>
    <message>
        <source>成组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Ctrl+G</source>
        <translation>Ctrl+G</translation>
    </message>
    <message>
        <source>解组</source>
        <translation>Ungroup</translation>
    </message>
    <message>
        <source>Ctrl+U</source>
        <translation>Ctrl+U</translation>
    </message>
    <message>
        <source>居中</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>翻转</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>摄像头</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>脱机</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Ctrl+C</source>
        <translation>Ctrl+C</translation>
    </message>
    <message>
        <source>3D</source>
        <translation>3D</translation>
    </message>
    <message>
        <source>定位</source>
        <translation>Locate</translation>
    </message>
    <message>
        <source>设备</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>对象属性</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>对象列表</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>标刻中,禁止设置!</source>
        <translation>Marking in progress; settings are locked!</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>左对齐</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>右对齐</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>顶部对齐</source>
        <translation>Align top</translation>
    </message>
    <message>
        <source>底部对齐</source>
        <translation>Align bottom</translation>
    </message>
    <message>
        <source>垂直居中</source>
        <translation>Vertical center</translation>
    </message>
    <message>
        <source>水平居中</source>
        <translation>Horizontal center</translation>
    </message>
    <message>
        <source>中心对齐</source>
        <translation>Align centers</translation>
    </message>
    <message>
        <source>水平分布</source>
        <translation>Distribute horizontally</translation>
    </message>
    <message>
        <source>垂直分布</source>
        <translation>Distribute vertically</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>圆</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>五边形</source>
        <translation>Pentagon</translation>
    </message>
    <message>
        <source>六边形</source>
        <translation>Hexagon</translation>
    </message>
    <message>
        <source>左旋</source>
        <translation>Rotate left</translation>
    </message>
    <message>
        <source>右旋</source>
        <translation>Rotate right</translation>
    </message>
    <message>
        <source>水平反转</source>
        <translation>Flip horizontally</translation>
    </message>
    <message>
        <source>垂直反转</source>
        <translation>Flip vertically</translation>
    </message>
    <message>
        <source>二维码</source>
        <translation>QR code</translation>
    </message>
    <message>
        <source>条形码</source>
        <translation>Linear barcode</translation>
    </message>
    <message>
        <source>置为顶层</source>
        <translation>Bring to front</translation>
    </message>
    <message>
        <source>下一层</source>
        <translation>Send backward</translation>
    </message>
    <message>
        <source>上一层</source>
        <translation>Bring forward</translation>
    </message>
    <message>
        <source>置为底层</source>
        <translation>Send to back</translation>
    </message>
    <message>
        <source>环形阵列</source>
        <translation>Circular array</translation>
    </message>
    <message>
        <source>方形阵列</source>
        <translation>Rectangular array</translation>
    </message>
    <message>
        <source>材料测试阵列</source>
        <translation>Material test array</translation>
    </message>
    <message>
        <source>请选择至少两个对象</source>
        <translation>Please select at least two objects</translation>
    </message>
    <message>
        <source>请选择至少一个对象</source>
        <translation>Please select at least one object</translation>
    </message>
    <message>
        <source>添加二维码</source>
        <translation>Add a QR code</translation>
    </message>
    <message>
        <source>添加条码</source>
        <translation>Add a barcode</translation>
    </message>
    <message>
        <source>请输入内容</source>
        <translation>Please enter the content</translation>
    </message>
    <message>
        <source>添加文字</source>
        <translation>Add text</translation>
    </message>
    <message>
        <source>请输入文本</source>
        <translation>Please enter the text</translation>
    </message>
    <message>
        <source>打开图片</source>
        <translation>Open picture</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
</context>
<context>
    <name>WaitDialog2</name>
    <message>
        <source>请等待</source>
        <translation>Please wait</translation>
    </message>
</context>
<context>
    <name>mainframeless</name>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
</context>
</TS>
