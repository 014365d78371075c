/*
 * Builds the about box from fixed pixel positions and fills it with version strings. The
 * constructor creates the widgets, most with placeholder texts, and then calls FormCreate, which
 * overwrites those texts through the label members. The OK button closes the dialog, while the
 * help button and the link hand their targets to ui::Desktop::Open.
 */
#include "ui/AboutInfo.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "ui/desktop.h"
#include "ui/images.h"
#include "ui/version_info.h"

namespace soranix {

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y, int width, int height, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(x, y, width, height);
  return label;
}

// A label that opens its own text when clicked.
class LinkLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // A plain callback instead of a Qt signal, so the class needs no Q_OBJECT; while it is empty,
  // clicks do nothing.
  std::function<void()> clicked;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && clicked) clicked();
  }
};

}  // namespace

QString TAboutInfoForm::ProductPageAddress() { return QStringLiteral("https://soranix.example.jp/"); }

// Every child gets a parent widget, which deletes it, so the members are plain pointers and there
// is no cleanup here.
TAboutInfoForm::TAboutInfoForm(QWidget* owner, const QString& programFolder)
    : QDialog(owner), programFolder_(programFolder) {
  setObjectName(QStringLiteral("TAboutInfoForm"));
  setWindowTitle(QStringLiteral("バージョン情報"));
  setFixedSize(387, 316);
  QFont designed(QStringLiteral("ＭＳ Ｐゴシック"));
  designed.setPointSize(9);
  setFont(designed);

  auto* Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::Panel);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(12, 12, 50, 50);
  // Positions are relative to the frame: 9 + 32 + 9 = 50 centres the icon in it.
  Image1 = new QLabel(Bevel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(9, 9, 32, 32);
  Image1->setPixmap(ui::ProgramIcon().pixmap(32, 32));

  Label1 = MakeLabel(this, QString(), 74, 8, 300, 16, "Label1");
  // Copied after setFont, so the title keeps the dialog's typeface and changes only in size and
  // weight.
  QFont titleFont = font();
  titleFont.setPixelSize(25);
  titleFont.setBold(true);
  // Three layers for a raised look: highlight, shadow, then the text itself on top.
  const struct {
    // Points to the member itself, so that the loop can store the new label there for FormCreate.
    QLabel** label;
    int x, y;
    QPalette::ColorRole role;
    const char* name;
  } layers[] = {
      {&TitleLabel1, 74, 25, QPalette::Light, "TitleLabel1"},
      {&TitleLabel2, 76, 27, QPalette::Shadow, "TitleLabel2"},
      {&TitleLabel3, 75, 26, QPalette::WindowText, "TitleLabel3"},
  };
  // Later siblings are drawn over earlier ones, so the array order matters. The text sits at (75,
  // 26), with the highlight one pixel up and left of it and the shadow one pixel down and right.
  for (const auto& layer : layers) {
    QLabel* label = MakeLabel(this, QStringLiteral("タイトル未定"), layer.x, layer.y, 300, 34, layer.name);
    label->setFont(titleFont);
    QPalette palette = label->palette();
    // QLabel paints its text in the WindowText colour, so the layer's colour is copied into that
    // role.
    palette.setColor(QPalette::WindowText, palette.color(layer.role));
    label->setPalette(palette);
    *layer.label = label;
  }

  auto* Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::Box);
  // Without this a child widget doesn't fill its own background, and the white set below would not
  // show.
  Panel1->setAutoFillBackground(true);
  QPalette white = Panel1->palette();
  white.setColor(QPalette::Window, Qt::white);
  Panel1->setPalette(white);
  Panel1->setGeometry(12, 72, 363, 196);

  MakeLabel(Panel1, QStringLiteral("製品バージョン"), 12, 14, 110, 16, "Label6");
  Label7 = MakeLabel(Panel1, QStringLiteral("1.0.0.0"), 130, 14, 120, 16, "Label7");
  MakeLabel(Panel1, QStringLiteral("ファイルバージョン"), 12, 38, 110, 16, "Label5");
  Label3 = MakeLabel(Panel1, QStringLiteral("1.0.0.0"), 130, 38, 120, 16, "Label3");
  MakeLabel(Panel1, QStringLiteral("コンバートデータ"), 12, 62, 110, 16, "Label17");
  Label18 = MakeLabel(Panel1, QStringLiteral("1.0.0.0"), 130, 62, 220, 16, "Label18");
  // Read here and not in FormCreate, so this label needs no member; long notices wrap within the
  // 48 pixels.
  QLabel* Label4 = MakeLabel(Panel1, ui::ReadVersionString(QStringLiteral("LegalCopyright")), 12, 92, 340, 48, "Label4");
  Label4->setWordWrap(true);
  MakeLabel(Panel1, QStringLiteral("製品情報はこちら"), 12, 160, 110, 16, "Label16");
  auto* link = new LinkLabel(ProductPageAddress(), Panel1);
  link->setObjectName(QStringLiteral("Label15"));
  link->setGeometry(130, 160, 220, 16);
  link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  link->setCursor(Qt::PointingHandCursor);
  link->clicked = [this] { Label15Click(); };
  Label15 = link;

  Button4 = new QPushButton(QStringLiteral("ヘルプ(&H)"), Panel1);
  Button4->setObjectName(QStringLiteral("Button4"));
  Button4->setGeometry(262, 10, 90, 25);
  // Keeps Enter on the OK button; an auto-default button would take over as the default when it
  // gets the focus.
  Button4->setAutoDefault(false);
  connect(Button4, &QPushButton::clicked, this, &TAboutInfoForm::Button4Click);

  Button1 = new QPushButton(QStringLiteral("OK"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(300, 280, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  // Must stay last, because FormCreate uses the label members without checking them for null.
  FormCreate();
}

void TAboutInfoForm::FormCreate() {
  Label7->setText(ui::ReadVersionString(QStringLiteral("ProductVersion")));
  Label3->setText(ui::ReadVersionString(QStringLiteral("FileVersion")));
  const QString productName = ui::ReadVersionString(QStringLiteral("ProductName"));
  // All three layers need the same text, or the raised look falls apart.
  for (QLabel* title : {TitleLabel1, TitleLabel2, TitleLabel3}) title->setText(productName);
  Label1->setText(ui::ReadVersionString(QStringLiteral("FileDescription")));
  Label18->setText(ui::ReadConversionDataVersion());
}

void TAboutInfoForm::Button4Click() { ui::Desktop::Open(programFolder_ + QStringLiteral("help/sub5.html")); }

// Opens whatever the label shows, so changing its text also changes the target.
void TAboutInfoForm::Label15Click() { ui::Desktop::Open(Label15->text()); }

}  // namespace soranix
