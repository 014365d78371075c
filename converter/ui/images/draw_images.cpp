// Draws the converter's pictures: the command images (16 x 16), the row marks and column
// role markers (12 x 12), the program icon and the splash picture. Run it once after changing
// a drawing and commit the files it writes:  draw_images <output folder>

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage Canvas(int width, int height) {
  // A new QImage has uninitialised pixels, so the fill must come before any drawing; what the
  // shapes leave free stays transparent.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void Save(const QImage& image, const QDir& folder, const char* name, int quality = -1) {
  const QString path = folder.filePath(QString::fromLatin1(name));
  // The null format lets Qt pick the file type from the suffix in `name`. A failed write is
  // reported, and the remaining pictures are still drawn.
  if (!image.save(path, nullptr, quality)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Painted from back to front, as later shapes cover earlier ones: the flap starts at y 7.5 and
// hides the foot of the sheet, which reaches down to 10.5.
QImage OpenFolder() {
  QImage image = Canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The sheet standing in the folder.
  p.setPen(QColor(90, 90, 90));
  p.setBrush(Qt::white);
  // Coordinates ending in .5 put a one pixel pen on the pixel centres; with antialiasing, whole
  // numbers would smear each line over two pixels.
  p.drawRect(QRectF(5.5, 1.5, 8, 9));
  p.setPen(QColor(120, 150, 200));
  // Rules lines at 4.5, 6.5 and 8.5; the flap covers the last one.
  for (int y = 4; y <= 8; y += 2) p.drawLine(QPointF(7, y + 0.5), QPointF(12, y + 0.5));
  // Back of the folder.
  p.setPen(QColor(150, 110, 20));
  p.setBrush(QColor(230, 180, 60));
  QPainterPath back;
  back.moveTo(1.5, 4.5);
  back.lineTo(5.5, 4.5);
  back.lineTo(6.5, 6.5);
  back.lineTo(1.5, 6.5);
  back.closeSubpath();
  p.drawPath(back);
  // The open flap, tilted forward.
  QPainterPath flap;
  flap.moveTo(1.5, 14.5);
  flap.lineTo(3.5, 7.5);
  flap.lineTo(15.0, 7.5);
  flap.lineTo(12.5, 14.5);
  flap.closeSubpath();
  p.setBrush(QColor(250, 210, 90));
  p.drawPath(flap);
  // The flap leans away from the left edge, so this line closes the side between the folder's back
  // and the flap's lower corner.
  p.drawLine(QPointF(1.5, 6.5), QPointF(1.5, 14.5));
  return image;
}

QImage Floppy() {
  QImage image = Canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath body;
  body.moveTo(1.5, 1.5);
  body.lineTo(12.5, 1.5);
  body.lineTo(14.5, 3.5);
  body.lineTo(14.5, 14.5);
  body.lineTo(1.5, 14.5);
  body.closeSubpath();
  p.setPen(QColor(20, 40, 90));
  p.setBrush(QColor(50, 90, 170));
  p.drawPath(body);
  p.setBrush(QColor(200, 205, 215));  // metal shutter
  p.setPen(QColor(110, 115, 125));
  p.drawRect(QRectF(4.5, 1.5, 7, 4));
  // The slot takes the colour of the body, so that it looks like a hole through the shutter.
  p.setBrush(QColor(50, 90, 170));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(9, 2.5, 1.5, 2));
  p.setPen(QColor(150, 150, 150));
  p.setBrush(Qt::white);  // label
  p.drawRect(QRectF(3.5, 8.5, 9, 6));
  p.setPen(QColor(200, 60, 60));
  p.drawLine(QPointF(4.5, 10.5), QPointF(11.5, 10.5));
  return image;
}

QImage Triangle() {
  QImage image = Canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient is laid over the canvas height, not the shape, so Triangle and Square have the
  // same shade at the same height.
  QLinearGradient fill(0, 0, 0, 16);
  fill.setColorAt(0, QColor(90, 150, 255));
  fill.setColorAt(1, QColor(10, 60, 190));
  p.setPen(QColor(10, 40, 130));
  p.setBrush(fill);
  QPainterPath path;
  path.moveTo(3.5, 1.5);
  path.lineTo(14.0, 8.0);
  path.lineTo(3.5, 14.5);
  path.closeSubpath();
  p.drawPath(path);
  return image;
}

QImage Square() {
  QImage image = Canvas(16, 16);
  // Antialiasing stays off here: the square has no slanted edge to smooth.
  QPainter p(&image);
  QLinearGradient fill(0, 0, 0, 16);
  fill.setColorAt(0, QColor(90, 150, 255));
  fill.setColorAt(1, QColor(10, 60, 190));
  p.setPen(QColor(10, 40, 130));
  p.setBrush(fill);
  p.drawRect(QRectF(2.5, 2.5, 11, 11));
  return image;
}

QImage PencilOnSheet() {
  QImage image = Canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(100, 100, 100));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(1.5, 1.5, 10, 13));
  p.setPen(QColor(140, 160, 200));
  for (int y = 4; y <= 12; y += 2) p.drawLine(QPointF(3, y + 0.5), QPointF(9, y + 0.5));
  // The pencil, lying from the lower left to the upper right.
  p.translate(8.5, 9.5);
  // The pencil is drawn lying flat around the moved origin. As y grows downward, -45 degrees
  // raises its right end: the tip at -6.5 lands near (3.9, 14.1) and the far end at 8 near (14.2,
  // 3.8).
  p.rotate(-45);
  p.setPen(QColor(120, 80, 0));
  p.setBrush(QColor(250, 190, 30));
  p.drawRect(QRectF(-3, -1.8, 9, 3.6));
  p.setBrush(QColor(240, 120, 120));
  p.drawRect(QRectF(6, -1.8, 2, 3.6));
  QPainterPath tip;
  tip.moveTo(-3, -1.8);
  tip.lineTo(-6.5, 0);
  tip.lineTo(-3, 1.8);
  tip.closeSubpath();
  p.setBrush(QColor(240, 220, 180));
  p.drawPath(tip);
  return image;
}

QImage Cross() {
  QImage image = Canvas(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The round caps add half the pen width, 1.3, past each end, so the strokes reach from 2.2 to
  // 13.8 and stay inside the canvas.
  p.setPen(QPen(Qt::black, 2.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
  p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
  return image;
}

QImage TriangleDown() {
  QImage image = Canvas(12, 12);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(160, 120, 0));
  p.setBrush(QColor(255, 215, 0));
  QPainterPath path;
  path.moveTo(0.5, 1.5);
  path.lineTo(11.5, 1.5);
  path.lineTo(6.0, 11.0);
  path.closeSubpath();
  p.drawPath(path);
  return image;
}

QImage Exclamation() {
  QImage image = Canvas(12, 12);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(220, 20, 20));
  QPainterPath bar;
  bar.moveTo(4.0, 0.5);
  bar.lineTo(8.0, 0.5);
  bar.lineTo(7.0, 8.0);
  bar.lineTo(5.0, 8.0);
  bar.closeSubpath();
  p.drawPath(bar);
  // The dot ends at 8.8 + 3.0 = 11.8, just inside the 12 pixels.
  p.drawEllipse(QRectF(4.3, 8.8, 3.4, 3.0));
  return image;
}

// ？: a blue question mark, drawn as strokes so that no font is needed.
QImage Question() {
  QImage image = Canvas(12, 12);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 90, 210), 2.0, Qt::SolidLine, Qt::RoundCap));
  QPainterPath hook;
  hook.moveTo(3.2, 3.6);
  // The first curve arches over the top to (8.8, 3.6); the second bends back to x 6.0, the centre
  // line of the dot below.
  hook.cubicTo(3.4, 0.6, 8.8, 0.6, 8.8, 3.6);
  hook.cubicTo(8.8, 5.6, 6.0, 5.6, 6.0, 7.6);
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  // Set only after the hook is drawn: drawPath fills open paths too, and a brush would turn the
  // hook into a blob.
  p.setBrush(QColor(20, 90, 210));
  p.drawEllipse(QRectF(4.8, 9.2, 2.4, 2.4));
  return image;
}

// ×: a dark grey cross, smaller than the exclude command's.
QImage SmallCross() {
  QImage image = Canvas(12, 12);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(70, 70, 70), 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
  p.drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
  return image;
}

QImage Marker(QColor colour) {
  QImage image = Canvas(12, 12);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The bright centre sits up and left of the disc's own centre at (6, 6), which makes the disc
  // look like a ball. Highlight and rim are both derived from `colour`, so a new role needs only
  // one colour.
  QRadialGradient fill(QPointF(4.5, 4.0), 7);
  fill.setColorAt(0, colour.lighter(140));
  fill.setColorAt(1, colour);
  p.setPen(colour.darker(170));
  p.setBrush(fill);
  p.drawEllipse(QRectF(1.0, 1.0, 10.0, 10.0));
  return image;
}

// The program icon: a map pin over two joined parcels, the merger the program follows.
QImage ProgramIcon(int size) {
  QImage image = Canvas(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything below is laid out on a 64 x 64 grid, and each size is drawn afresh instead of being
  // shrunk from a larger one. For size 16 the factor is 0.25, so the dashed border, 2 wide on the
  // grid, becomes half a pixel. The 64.0 matters: an integer division would give 0 for the small
  // sizes.
  p.scale(size / 64.0, size / 64.0);
  QLinearGradient sky(0, 0, 0, 64);
  sky.setColorAt(0, QColor(40, 150, 200));
  sky.setColorAt(1, QColor(20, 80, 150));
  p.setPen(Qt::NoPen);
  p.setBrush(sky);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
  // Two parcels sharing a border.
  p.setBrush(QColor(140, 210, 120));
  QPainterPath left;
  left.moveTo(8, 40);
  left.lineTo(30, 30);
  left.lineTo(34, 56);
  left.lineTo(10, 56);
  left.closeSubpath();
  p.drawPath(left);
  p.setBrush(QColor(250, 220, 110));
  QPainterPath right;
  right.moveTo(30, 30);
  right.lineTo(56, 36);
  right.lineTo(54, 56);
  right.lineTo(34, 56);
  right.closeSubpath();
  p.drawPath(right);
  p.setPen(QPen(Qt::white, 2, Qt::DashLine));
  // These are the two corners that both parcels share, so the line must move with them, and it
  // must follow both fills or they would cover half of it.
  p.drawLine(QPointF(30, 30), QPointF(34, 56));
  // The pin.
  p.setPen(QPen(QColor(120, 0, 0), 1.5));
  p.setBrush(QColor(230, 50, 50));
  QPainterPath pin;
  // The outline starts at the point, climbs the left side, rounds the head and comes down the
  // right side as a mirror image about x 32.
  pin.moveTo(32, 46);
  pin.cubicTo(26, 34, 20, 28, 20, 20);
  // Qt counts angles anticlockwise from three o'clock, so starting at 180 and sweeping by -180
  // runs from (20, 20) over the top to (44, 20).
  pin.arcTo(QRectF(20, 8, 24, 24), 180, -180);
  pin.cubicTo(44, 28, 38, 34, 32, 46);
  p.drawPath(pin);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(32, 20), 5, 5);
  return image;
}

// The splash picture, 436 x 341: the program's labels are laid over its left top, its
// bottom left and its bottom right, so those stay quiet.
QImage Splash() {
  // No alpha channel is needed: the gradient covers the whole picture, and the JPEG file it is
  // saved to could not hold transparency.
  QImage image(436, 341, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 341);
  sky.setColorAt(0, QColor(16, 60, 120));
  sky.setColorAt(0.65, QColor(28, 120, 170));
  sky.setColorAt(1, QColor(10, 40, 80));
  p.fillRect(image.rect(), sky);

  // A faint grid of streets.
  p.setPen(QPen(QColor(255, 255, 255, 25), 1));
  // Each line ends 60 pixels right of its start, and the cross streets below rise by 30 towards
  // the right, so the grid looks slightly turned.
  for (int x = 0; x < 436; x += 24) p.drawLine(x, 0, x + 60, 341);
  for (int y = 0; y < 341; y += 24) p.drawLine(0, y, 436, y - 30);

  // Parcels of three towns becoming one city: their shared borders dashed.
  const QColor fills[] = {QColor(120, 200, 120, 210), QColor(245, 210, 100, 210), QColor(240, 150, 120, 210)};
  // Neighbours repeat their shared corners exactly, so that no gap opens between them. A corner
  // that moves must move in each town that has it and in the outline below; only (320, 140), where
  // all three meet, is not part of the outline.
  const QPolygonF towns[] = {
      QPolygonF({QPointF(210, 70), QPointF(300, 50), QPointF(320, 140), QPointF(240, 170), QPointF(200, 130)}),
      QPolygonF({QPointF(300, 50), QPointF(400, 80), QPointF(405, 170), QPointF(320, 140)}),
      QPolygonF({QPointF(240, 170), QPointF(320, 140), QPointF(405, 170), QPointF(380, 250), QPointF(260, 240)}),
  };
  // The count is fixed: a further town also needs its own entry in `fills`.
  for (int i = 0; i < 3; ++i) {
    p.setPen(QPen(QColor(255, 255, 255, 230), 2, Qt::DashLine));
    p.setBrush(fills[i]);
    p.drawPolygon(towns[i]);
  }
  // The new city's outline.
  QPolygonF city({QPointF(210, 70), QPointF(300, 50), QPointF(400, 80), QPointF(405, 170), QPointF(380, 250), QPointF(260, 240),
                  QPointF(240, 170), QPointF(200, 130)});
  // The solid line is wider than the dashed one and drawn over it, so dashes remain only on the
  // borders between the towns.
  p.setPen(QPen(Qt::white, 3.5));
  // Without this the last town's brush would still be set and would fill the whole city.
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(city);

  // A pin on the city.
  p.save();
  // The pin is drawn around its own origin, moved first and then enlarged: its point at (0, 30)
  // lands at (296, 92 + 1.4 * 30) = (296, 134).
  p.translate(296, 92);
  p.scale(1.4, 1.4);
  p.setPen(QPen(QColor(110, 0, 0), 1.5));
  p.setBrush(QColor(230, 50, 50));
  QPainterPath pin;
  // The same shape as the pin in ProgramIcon, shifted by -32 and -16; a change to one needs the
  // other changed too if they are to stay alike.
  pin.moveTo(0, 30);
  pin.cubicTo(-6, 18, -12, 12, -12, 4);
  pin.arcTo(QRectF(-12, -8, 24, 24), 180, -180);
  pin.cubicTo(12, 12, 6, 18, 0, 30);
  p.drawPath(pin);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(0, 4), 5, 5);
  // Puts back the plain coordinates; otherwise the text would be shifted and enlarged as well.
  p.restore();

  // The name.
  QFont title(QStringLiteral("Noto Sans CJK JP"));
  // A size in pixels keeps the lettering independent of the screen's resolution. Where the font is
  // not installed Qt substitutes another, and the text may come out with a different width.
  title.setPixelSize(46);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0, 0, 0, 90));
  // The shadow goes first, 3 pixels right of and below the white text that follows. The points
  // give the left end of the baseline, not the top of the letters.
  p.drawText(QPointF(29, 139), QStringLiteral("ソラニア"));
  p.setPen(Qt::white);
  p.drawText(QPointF(26, 136), QStringLiteral("ソラニア"));
  QFont sub(QStringLiteral("Noto Sans CJK JP"));
  sub.setPixelSize(15);
  p.setFont(sub);
  p.setPen(QColor(220, 235, 255));
  p.drawText(QPointF(30, 170), QStringLiteral("市町村合併 住所一括変換"));
  p.drawText(QPointF(30, 192), QStringLiteral("Soranix address converter"));

  // A light band under the labels at the bottom.
  p.fillRect(QRectF(0, 280, 436, 61), QColor(0, 0, 0, 60));
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  // Needed although no window is shown: the splash picture draws text, and Qt's fonts work only
  // once the application object exists.
  QGuiApplication app(argc, argv);
  // Without an argument the pictures go to the current folder. A folder that is named must exist
  // already, as saving does not create it.
  const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
  // The file names must match the lists in images.cpp, which also decide the numbers of the
  // pictures; the order of the calls here is free.
  Save(OpenFolder(), out, "cmd_open.png");
  Save(Floppy(), out, "cmd_save.png");
  Save(Triangle(), out, "cmd_convert.png");
  Save(Square(), out, "cmd_abort.png");
  Save(PencilOnSheet(), out, "cmd_edit.png");
  Save(Cross(), out, "cmd_exclude.png");
  Save(TriangleDown(), out, "mark_alternatives.png");
  Save(Exclamation(), out, "mark_old_name_missing.png");
  Save(Question(), out, "mark_not_current.png");
  Save(SmallCross(), out, "mark_unchanged.png");
  Save(Marker(QColor(255, 120, 170)), out, "role_name.png");
  Save(Marker(QColor(250, 220, 0)), out, "role_address1.png");
  Save(Marker(QColor(40, 200, 60)), out, "role_address2.png");
  Save(Marker(QColor(0, 210, 230)), out, "role_address3.png");
  for (int size : {16, 32, 48, 128}) {
    // Gives soranix_16.png to soranix_128.png; images.cpp builds the same names from the same four
    // sizes.
    const QByteArray name = "soranix_" + QByteArray::number(size) + ".png";
    Save(ProgramIcon(size), out, name.constData());
  }
  Save(Splash(), out, "splash.jpg", 88);
  return 0;
}
