#include "ui/about_info_form.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "ui/help_page.h"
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
  std::function<void()> clicked;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && clicked) clicked();
  }
};

}  // namespace

QString TAboutInfoForm::ProductPageAddress() { return QStringLiteral("https://soranix.example.jp/"); }

TAboutInfoForm::TAboutInfoForm(QWidget* owner, const QString& programFolder, ui::Dialogs& dialogs)
    : QDialog(owner), programFolder_(programFolder), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TAboutInfoForm"));
  setWindowTitle(QStringLiteral("バージョン情報"));
  setFixedSize(387, 316);
  QFont designed(QStringLiteral("ＭＳ Ｐゴシック"));
  designed.setPointSize(9);
  setFont(designed);

  auto* iconBevel = new QFrame(this);
  iconBevel->setObjectName(QStringLiteral("Bevel1"));
  iconBevel->setFrameShape(QFrame::Panel);
  iconBevel->setFrameShadow(QFrame::Sunken);
  iconBevel->setGeometry(12, 12, 50, 50);
  iconImage = new QLabel(iconBevel);
  iconImage->setObjectName(QStringLiteral("Image1"));
  iconImage->setGeometry(9, 9, 32, 32);
  iconImage->setPixmap(ui::ProgramIcon().pixmap(32, 32));

  descriptionLabel = MakeLabel(this, QString(), 74, 8, 300, 16, "Label1");
  QFont titleFont = font();
  titleFont.setPixelSize(25);
  titleFont.setBold(true);
  // Three layers for a raised look: highlight, shadow, then the text itself on top.
  const struct {
    QLabel** label;
    int x, y;
    QPalette::ColorRole role;
    const char* name;
  } layers[] = {
      {&titleHighlightLabel, 74, 25, QPalette::Light, "TitleLabel1"},
      {&titleShadowLabel, 76, 27, QPalette::Shadow, "TitleLabel2"},
      {&titleLabel, 75, 26, QPalette::WindowText, "TitleLabel3"},
  };
  for (const auto& layer : layers) {
    QLabel* label = MakeLabel(this, QStringLiteral("タイトル未定"), layer.x, layer.y, 300, 34, layer.name);
    label->setFont(titleFont);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, palette.color(layer.role));
    label->setPalette(palette);
    *layer.label = label;
  }

  auto* infoPanel = new QFrame(this);
  infoPanel->setObjectName(QStringLiteral("Panel1"));
  infoPanel->setFrameShape(QFrame::Box);
  infoPanel->setAutoFillBackground(true);
  QPalette white = infoPanel->palette();
  white.setColor(QPalette::Window, Qt::white);
  infoPanel->setPalette(white);
  infoPanel->setGeometry(12, 72, 363, 196);

  MakeLabel(infoPanel, QStringLiteral("製品バージョン"), 12, 14, 110, 16, "Label6");
  productVersionLabel = MakeLabel(infoPanel, QStringLiteral("1.0.0.0"), 130, 14, 120, 16, "Label7");
  MakeLabel(infoPanel, QStringLiteral("ファイルバージョン"), 12, 38, 110, 16, "Label5");
  fileVersionLabel = MakeLabel(infoPanel, QStringLiteral("1.0.0.0"), 130, 38, 120, 16, "Label3");
  MakeLabel(infoPanel, QStringLiteral("コンバートデータ"), 12, 62, 110, 16, "Label17");
  dataVersionLabel = MakeLabel(infoPanel, QStringLiteral("1.0.0.0"), 130, 62, 220, 16, "Label18");
  QLabel* rightsLabel = MakeLabel(infoPanel, ui::ReadVersionString(QStringLiteral("LegalCopyright")), 12, 92, 340, 48, "Label4");
  rightsLabel->setWordWrap(true);
  MakeLabel(infoPanel, QStringLiteral("製品情報はこちら"), 12, 160, 110, 16, "Label16");
  auto* link = new LinkLabel(ProductPageAddress(), infoPanel);
  link->setObjectName(QStringLiteral("Label15"));
  link->setGeometry(130, 160, 220, 16);
  link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  link->setCursor(Qt::PointingHandCursor);
  link->clicked = [this] { ProductPageClicked(); };
  productPageLink = link;

  helpButton = new QPushButton(QStringLiteral("ヘルプ(&H)"), infoPanel);
  helpButton->setObjectName(QStringLiteral("Button4"));
  helpButton->setGeometry(262, 10, 90, 25);
  helpButton->setAutoDefault(false);
  connect(helpButton, &QPushButton::clicked, this, &TAboutInfoForm::HelpClicked);

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("Button1"));
  okButton->setGeometry(300, 280, 75, 25);
  okButton->setDefault(true);
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);

  FormCreate();
}

void TAboutInfoForm::FormCreate() {
  productVersionLabel->setText(ui::ReadVersionString(QStringLiteral("ProductVersion")));
  fileVersionLabel->setText(ui::ReadVersionString(QStringLiteral("FileVersion")));
  const QString productName = ui::ReadVersionString(QStringLiteral("ProductName"));
  for (QLabel* title : {titleHighlightLabel, titleShadowLabel, titleLabel}) title->setText(productName);
  descriptionLabel->setText(ui::ReadVersionString(QStringLiteral("FileDescription")));
  dataVersionLabel->setText(ui::ReadConversionDataVersion());
}

void TAboutInfoForm::HelpClicked() { ui::ShowHelpPage(dialogs_, this, programFolder_ + QStringLiteral("help/sub5.html")); }

void TAboutInfoForm::ProductPageClicked() { dialogs_.Open(productPageLink->text()); }

}  // namespace soranix
