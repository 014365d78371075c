/*
 * Builds the about box in its constructor and fills it from the program's version information. The
 * heading and the version labels get their texts in FormCreate, which the constructor calls last,
 * when the labels exist. Help and the product link both go out through the Dialogs object handed
 * in, so the form itself starts no browser. That object is kept by reference and must outlive the
 * form.
 */
#include "ui/about_info_form.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/help_page.h"
#include "ui/images.h"
#include "ui/system_font.h"
#include "ui/version_info.h"

namespace soranix {

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

// A label that opens its own text when clicked.
class LinkLabel : public QLabel {
 public:
  using QLabel::QLabel;
  // May stay empty; a click then does nothing.
  std::function<void()> clicked;

 protected:
  // Acts on the release of the left button, as a push button does; other buttons are ignored.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && clicked) clicked();
  }
};

}  // namespace

// Serves both as the link's visible text and, through the label, as the address that
// ProductPageClicked opens.
QString TAboutInfoForm::ProductPageAddress() { return QStringLiteral("https://soranix.example.jp/"); }

TAboutInfoForm::TAboutInfoForm(QWidget* owner, const QString& programFolder, ui::Dialogs& dialogs)
    : QDialog(owner), programFolder_(programFolder), dialogs_(dialogs) {
  setObjectName(QStringLiteral("TAboutInfoForm"));
  setWindowTitle(QStringLiteral("バージョン情報"));
  ui::ApplyIconTitleFont(this);

  auto* iconBevel = new QFrame(this);
  iconBevel->setObjectName(QStringLiteral("Bevel1"));
  iconBevel->setFrameShape(QFrame::Panel);
  iconBevel->setFrameShadow(QFrame::Sunken);
  iconImage = new QLabel(iconBevel);
  iconImage->setObjectName(QStringLiteral("Image1"));
  iconImage->setPixmap(ui::ProgramIcon().pixmap(32, 32));
  auto* iconLayout = new QVBoxLayout(iconBevel);
  iconLayout->setContentsMargins(8, 8, 8, 8);
  iconLayout->addWidget(iconImage);

  descriptionLabel = MakeLabel(this, QString(), "Label1");
  // A font sized in pixels reports a point size of -1, so both cases are handled. 9 points become
  // 18.9; 12 pixels become 12 * 21 / 10 = 25 in whole numbers, which is why the multiplication
  // comes first.
  QFont titleFont = font();
  // About twice the text's size, whatever size the system gives the text.
  if (titleFont.pointSizeF() > 0) {
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.1);
  } else {
    titleFont.setPixelSize(titleFont.pixelSize() * 21 / 10);
  }
  titleFont.setBold(true);
  // Three layers in one place for a raised look: highlight, shadow, then the text itself on
  // top, each a pixel off the next by its margins.
  const struct {
    // Points at the form's own member, so that the loop below can store each label it makes.
    QLabel** label;
    // Left, top, right, bottom. The margins add up to 2 in each direction for every layer, so the
    // three labels are equally large and only the text moves: by 0 for the highlight, 1 for the
    // text and 2 for the shadow.
    QMargins margins;
    QPalette::ColorRole role;
    const char* name;
  } layers[] = {
      {&titleHighlightLabel, {0, 0, 2, 2}, QPalette::Light, "TitleLabel1"},
      {&titleShadowLabel, {2, 2, 0, 0}, QPalette::Shadow, "TitleLabel2"},
      {&titleLabel, {1, 1, 1, 1}, QPalette::WindowText, "TitleLabel3"},
  };
  auto* title = new QGridLayout;
  for (const auto& layer : layers) {
    QLabel* label = MakeLabel(this, QStringLiteral("タイトル未定"), layer.name);
    label->setFont(titleFont);
    label->setContentsMargins(layer.margins);
    QPalette palette = label->palette();
    // A label draws its text in the WindowText colour, so the layer's colour is copied into that
    // role.
    palette.setColor(QPalette::WindowText, palette.color(layer.role));
    label->setPalette(palette);
    // All three share cell 0, 0. Siblings created later lie on top, so the order of the table
    // decides what covers what.
    title->addWidget(label, 0, 0);
    *layer.label = label;
  }
  auto* heading = new QVBoxLayout;
  heading->setSpacing(0);
  heading->addWidget(descriptionLabel);
  heading->addLayout(title);
  auto* top = new QHBoxLayout;
  top->addWidget(iconBevel, 0, Qt::AlignTop);
  top->addLayout(heading, 1);

  auto* infoPanel = new QFrame(this);
  infoPanel->setObjectName(QStringLiteral("Panel1"));
  infoPanel->setFrameShape(QFrame::Box);
  infoPanel->setAutoFillBackground(true);
  QPalette white = infoPanel->palette();
  white.setColor(QPalette::Window, Qt::white);
  infoPanel->setPalette(white);

  helpButton = new QPushButton(QStringLiteral("ヘルプ(&H)"), infoPanel);
  helpButton->setObjectName(QStringLiteral("Button4"));
  // Keeps Enter on the OK button even while the help button has the focus.
  helpButton->setAutoDefault(false);
  connect(helpButton, &QPushButton::clicked, this, &TAboutInfoForm::HelpClicked);
  auto* helpBox = new QDialogButtonBox(infoPanel);
  helpBox->addButton(helpButton, QDialogButtonBox::HelpRole);

  productVersionLabel = MakeLabel(infoPanel, QStringLiteral("1.0.0.0"), "Label7");
  fileVersionLabel = MakeLabel(infoPanel, QStringLiteral("1.0.0.0"), "Label3");
  dataVersionLabel = MakeLabel(infoPanel, QStringLiteral("1.0.0.0"), "Label18");
  // Read here and not in FormCreate, because the width below is measured from this text.
  QLabel* rightsLabel = MakeLabel(infoPanel, ui::ReadVersionString(QStringLiteral("LegalCopyright")), "Label4");
  // With a font height of 15 the limit is 450 pixels: a text 300 wide gets 302 and stays on one
  // line, one 600 wide gets 450 and wraps.
  rightsLabel->setWordWrap(true);
  // One line where it is not too long; the rest wraps.
  rightsLabel->setMinimumWidth(
      std::min(rightsLabel->fontMetrics().horizontalAdvance(rightsLabel->text()) + 2, 30 * rightsLabel->fontMetrics().height()));
  auto* link = new LinkLabel(ProductPageAddress(), infoPanel);
  link->setObjectName(QStringLiteral("Label15"));
  link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
  link->setCursor(Qt::PointingHandCursor);
  // Capturing `this` is sound because the link is a descendant of the dialog and cannot outlive
  // it.
  link->clicked = [this] { ProductPageClicked(); };
  productPageLink = link;

  // The versions in two columns with the help button at the top right, the rights notice
  // and the product page below, each block a line apart.
  auto* info = new QGridLayout(infoPanel);
  // One text line is the unit for the spacing, so the layout scales with the system font. Rows 3
  // and 5 hold no widgets and form the gaps between the blocks.
  const int gap = fontMetrics().height();
  info->setContentsMargins(gap - 1, gap - 4, gap - 1, gap);
  info->setColumnStretch(1, 1);
  info->setHorizontalSpacing(gap / 2);
  info->addWidget(MakeLabel(infoPanel, QStringLiteral("製品バージョン"), "Label6"), 0, 0);
  info->addWidget(productVersionLabel, 0, 1);
  // Spans the first two rows, which leaves column 2 free from row 2 on; the data version and the
  // link extend into it.
  info->addWidget(helpBox, 0, 2, 2, 1, Qt::AlignTop);
  info->addWidget(MakeLabel(infoPanel, QStringLiteral("ファイルバージョン"), "Label5"), 1, 0);
  info->addWidget(fileVersionLabel, 1, 1);
  info->addWidget(MakeLabel(infoPanel, QStringLiteral("コンバートデータ"), "Label17"), 2, 0);
  info->addWidget(dataVersionLabel, 2, 1, 1, 2);
  info->setRowMinimumHeight(3, gap);
  info->addWidget(rightsLabel, 4, 0, 1, 3);
  info->setRowMinimumHeight(5, gap);
  info->setRowStretch(5, 1);
  info->addWidget(MakeLabel(infoPanel, QStringLiteral("製品情報はこちら"), "Label16"), 6, 0);
  info->addWidget(link, 6, 1, 1, 2);

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setObjectName(QStringLiteral("Button1"));
  okButton->setDefault(true);
  // Connected at the button itself. The button box's accepted signal stays unconnected; wiring it
  // as well would call accept twice.
  connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(okButton, QDialogButtonBox::AcceptRole);

  auto* layout = new QVBoxLayout(this);
  // Ties the dialog to its layout's size hint, so it still adapts when FormCreate changes the
  // texts afterwards, and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(top);
  layout->addWidget(infoPanel, 1);
  layout->addWidget(buttons);
  setTabOrder(helpButton, okButton);

  FormCreate();
}

void TAboutInfoForm::FormCreate() {
  productVersionLabel->setText(ui::ReadVersionString(QStringLiteral("ProductVersion")));
  fileVersionLabel->setText(ui::ReadVersionString(QStringLiteral("FileVersion")));
  const QString productName = ui::ReadVersionString(QStringLiteral("ProductName"));
  // The three layers must carry the same text, or the raised look falls apart.
  for (QLabel* title : {titleHighlightLabel, titleShadowLabel, titleLabel}) title->setText(productName);
  descriptionLabel->setText(ui::ReadVersionString(QStringLiteral("FileDescription")));
  dataVersionLabel->setText(ui::ReadConversionDataVersion());
}

// The path is joined without a separator and relies on the one that ends programFolder_.
void TAboutInfoForm::HelpClicked() { ui::ShowHelpPage(dialogs_, this, programFolder_ + QStringLiteral("help/sub5.html")); }

// Opens what the label shows, so changing the label's text changes the target too.
void TAboutInfoForm::ProductPageClicked() { dialogs_.Open(productPageLink->text()); }

}  // namespace soranix
