// GUI tests of the real converter dialog, driven with simulated keys and
// clicks on the offscreen platform. Every modal box is caught by a watcher
// that records and closes it, so that a box that never comes, or one too
// many, fails a test instead of blocking it forever.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>

#include "about_box.hpp"
#include "converter_app.hpp"
#include "converter_dialog.hpp"
#include "converter_form.hpp"
#include "tessarin/driver.hpp"
#include "version.hpp"

namespace {

// What a modal window showed when it came up.
struct SeenModal {
  QString kind;   // "message", "about", "dialog" or "menu"
  QString title;
  QStringList texts;    // a message box's text, or the labels of a dialog
  QStringList buttons;  // button texts, or a menu's entries ("-" a separator)
  QString resultWhenShown;  // the converter dialog's result at that moment
};

// Watches for modal windows and popups while an action runs, records each,
// and ends it with `respond` (by default: its OK button, or Escape).
class ModalWatcher : public QObject {
 public:
  using Response = std::function<void(QWidget*)>;

  explicit ModalWatcher(QLineEdit* result = nullptr, Response respond = {})
      : result_(result), respond_(std::move(respond)) {
    connect(&timer_, &QTimer::timeout, this, &ModalWatcher::poll);
    timer_.start(5);
  }

  QList<SeenModal> seen;

 private:
  void poll() {
    QWidget* modal = QApplication::activePopupWidget();
    if (modal == nullptr) modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == handled_ || !modal->isVisible()) return;
    if (modal->objectName() == QLatin1String("ConverterDialog") && !watch_dialogs_) return;
    handled_ = modal;
    SeenModal record;
    record.title = modal->windowTitle();
    if (result_ != nullptr) record.resultWhenShown = result_->text();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      record.kind = QStringLiteral("message");
      record.texts << box->text();
      for (QAbstractButton* button : box->buttons()) record.buttons << button->text();
    } else if (auto* menu = qobject_cast<QMenu*>(modal)) {
      record.kind = QStringLiteral("menu");
      for (QAction* action : menu->actions()) {
        record.buttons << (action->isSeparator() ? QStringLiteral("-") : action->text());
      }
    } else {
      record.kind = modal->objectName() == QLatin1String("AboutBox") ? QStringLiteral("about")
                                                               : QStringLiteral("dialog");
      for (QLabel* label : modal->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) record.texts << label->text();
      }
      for (QPushButton* button : modal->findChildren<QPushButton*>()) record.buttons << button->text();
    }
    seen << record;
    // Respond from the event loop, not from inside this timer's slot: a
    // response that opens another modal window runs a nested loop, and this
    // timer must be free to fire in it.
    QMetaObject::invokeMethod(
        this,
        [this, target = QPointer<QWidget>(modal)] {
          if (target == nullptr) return;
          if (respond_) {
            respond_(target);
          } else if (auto* box = qobject_cast<QMessageBox*>(target.data())) {
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
          } else {
            QTest::keyClick(target, Qt::Key_Escape);
          }
        },
        Qt::QueuedConnection);
  }

 public:
  bool watch_dialogs_ = false;

 private:
  QLineEdit* result_;
  Response respond_;
  QPointer<QWidget> handled_;
  QTimer timer_;
};

class DialogTest : public QObject {
  Q_OBJECT

 private:
  CConverterDialog* dialog = nullptr;

  template <typename T>
  T* child(const char* name) {
    T* widget = dialog->findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr) qFatal("no widget %s", name);
    return widget;
  }
  QComboBox* fromList() { return child<QComboBox>("fromList"); }
  QComboBox* toList() { return child<QComboBox>("toList"); }
  QLineEdit* input() { return child<QLineEdit>("inputField"); }
  QLineEdit* result() { return child<QLineEdit>("resultField"); }
  QLineEdit* hint() { return child<QLineEdit>("hintField"); }
  QLineEdit* description() { return child<QLineEdit>("descriptionField"); }
  QPushButton* calculate() { return child<QPushButton>("calculateButton"); }
  QPushButton* exitButton() { return child<QPushButton>("exitButton"); }

  // Chooses a list item as a user does: focus, Home, then Down.
  // Chooses the item by the keys, which pass over headings.
  void choose(QComboBox* list, int index) {
    list->setFocus(Qt::TabFocusReason);
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < list->count() && list->currentIndex() < index; ++i) {
      QTest::keyClick(list, Qt::Key_Down);
    }
    QCOMPARE(list->currentIndex(), index);
  }
  // The index of the list's item with text, or -1.
  static int indexOf(QComboBox* list, const QString& text) { return list->findText(text); }
  void typeInput(const QString& text) {
    input()->setFocus(Qt::TabFocusReason);
    input()->selectAll();
    QTest::keyClick(input(), Qt::Key_Delete);
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
      QTest::keyClicks(input(), text);
    } else {
      input()->insert(text);  // as an input method would; key clicks are ASCII only
    }
  }
  // Clicks "Calculate" and returns the modal boxes it showed.
  QList<SeenModal> clickCalculate() {
    ModalWatcher watcher(result());
    QTest::mouseClick(calculate(), Qt::LeftButton);
    return watcher.seen;
  }

 private slots:
  void init() {
    dialog = new CConverterDialog();
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));
  }
  void cleanup() {
    delete dialog;
    dialog = nullptr;
  }

  void startsAsDescribed() {
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Tessarin"));
    QCOMPARE(fromList()->currentText(), QStringLiteral("the Gregorian calendar"));
    QCOMPARE(toList()->currentText(), QStringLiteral("Stardate"));
    QCOMPARE(hint()->text(), QStringLiteral(" yyyy-mm-dd(Thh:mm(:ss))"));
    QVERIFY(input()->text().isEmpty());
    QVERIFY(result()->text().isEmpty());
    QVERIFY(description()->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), fromList());
    QVERIFY(calculate()->isDefault());
    for (QLineEdit* field : {result(), hint(), description()}) QVERIFY(field->isReadOnly());
    QCOMPARE(input()->maxLength(), 32767);  // Qt's own: no text is cut
    QVERIFY(!dialog->windowIcon().isNull());

    const QStringList items = {"Stardate", "the Gregorian calendar", "the Quadcent calendar",
                               "the Julian calendar", "traditional Unix time",
                               "traditional Unix time (hex)"};
    const QStringList fromOrder = {items[1], items[2], items[0], items[3], items[4], items[5]};
    for (int i = 0; i < 6; ++i) {
      QCOMPARE(toList()->itemText(i), items[i]);
      QCOMPARE(fromList()->itemText(i), fromOrder[i]);
    }
    // Then the further groups, each under its heading, as the form lists
    // them; local time names its zone.
    const auto& from = tessarin::form::from_list();
    const auto& to = tessarin::form::to_list();
    QCOMPARE(fromList()->count(), static_cast<int>(from.size()));
    QCOMPARE(toList()->count(), static_cast<int>(to.size()));
    for (std::size_t i = 0; i < from.size(); ++i) {
      QCOMPARE(fromList()->itemText(static_cast<int>(i)), QString::fromStdU16String(from[i].item));
    }
    for (std::size_t i = 0; i < to.size(); ++i) {
      QCOMPARE(toList()->itemText(static_cast<int>(i)), QString::fromStdU16String(tessarin::form::to_list_text(to[i])));
    }
    QCOMPARE(fromList()->itemText(6), QStringLiteral("Other programs"));
    QVERIFY(toList()->findText(QStringLiteral("RFC 3339 with milliseconds (UTC)")) > 0);
    QVERIFY(toList()->itemText(toList()->findText(QStringLiteral("RFC 3339 (UTC)")) + 2)
                .startsWith(QStringLiteral("local time (")));
    // A heading cannot be chosen: the keys pass over it.
    for (QComboBox* list : {fromList(), toList()}) {
      const auto* model = qobject_cast<const QStandardItemModel*>(list->model());
      QVERIFY(model != nullptr);
      QVERIFY(!(model->item(6)->flags() & Qt::ItemIsEnabled));
      QVERIFY(model->item(7)->flags() & Qt::ItemIsEnabled);
      list->setFocus(Qt::TabFocusReason);
      list->setCurrentIndex(5);
      QTest::keyClick(list, Qt::Key_Down);
      QCOMPARE(list->currentIndex(), 7);
      QTest::keyClick(list, Qt::Key_Up);
      QCOMPARE(list->currentIndex(), 5);
    }
  }

  // A number alone is the count of a machine count's From item; with the
  // six notations' items it is refused, as ever.
  // The read-only fields on the window's colour, as Windows shows them; the
  // input on the colour of a place to type.
  void onlyTheInputLooksLikeAPlaceToType() {
    const auto background = [](QLineEdit* field) {
      const QImage image = field->grab().toImage();
      return image.pixelColor(image.width() - 6, image.height() / 2);  // past any text
    };
    const QColor window = dialog->palette().color(QPalette::Window);
    for (QLineEdit* field : {hint(), result(), description()}) {
      QCOMPARE(background(field), window);
    }
    QVERIFY(background(input()) != window);
  }

  // In the open lists a heading reads as well as the text (contrast at
  // least 4.5:1 with the list, by WCAG's luminance), and the items under a
  // heading stand further in than the six.
  void theListsHeadingsAreReadableAndTheirItemsIndented() {
    const auto luminance = [](QColor color) {
      const auto channel = [](float value) {  // Qt's channels are floats
        const double c = static_cast<double>(value);
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
             0.0722 * channel(color.blueF());
    };
    for (QComboBox* list : {fromList(), toList()}) {
      list->showPopup();
      QAbstractItemView* view = list->view();
      QVERIFY(QTest::qWaitForWindowExposed(view->window()));
      const QImage image = view->viewport()->grab().toImage();
      const qreal ratio = image.devicePixelRatio();
      // A row's background (its right end) and its darkest pixel, the text,
      // and where the text begins.
      struct Row { double contrast; int text_left; };
      const auto row_at = [&](int index) {
        const QRect rect = view->visualRect(list->model()->index(index, 0));
        const QRect pixels =
            QRect(QPoint(qRound(rect.left() * ratio), qRound(rect.top() * ratio)),
                  QPoint(qRound(rect.right() * ratio), qRound(rect.bottom() * ratio)))
                .intersected(image.rect().adjusted(0, 0, -4, 0));  // short of the frame
        const QColor back = image.pixelColor(pixels.right() - 2, pixels.center().y());
        double darkest = luminance(back), lightest = darkest;
        int text_left = pixels.right();
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
          for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color == back) continue;
            text_left = std::min(text_left, x);
            darkest = std::min(darkest, luminance(color));
            lightest = std::max(lightest, luminance(color));
          }
        }
        return Row{(lightest + 0.05) / (darkest + 0.05), text_left};
      };
      const Row heading = row_at(6);
      const Row six = row_at(5);
      const Row grouped = row_at(7);
      list->hidePopup();
      QVERIFY2(heading.contrast >= 4.5, qPrintable(QString::number(heading.contrast)));
      QVERIFY2(grouped.text_left > six.text_left + 8,
               qPrintable(QStringLiteral("%1 and %2").arg(grouped.text_left).arg(six.text_left)));
    }
  }

  void aNumberAloneIsTheCountOfTheFromItem() {
    typeInput(QStringLiteral("1766548862345"));
    choose(toList(), indexOf(toList(), QStringLiteral("RFC 3339 (UTC)")));
    choose(fromList(), indexOf(fromList(), QStringLiteral("Unix time in milliseconds")));
    QVERIFY(clickCalculate().isEmpty());
    QCOMPARE(result()->text(), QStringLiteral("2025-12-24T04:01:02Z"));
    choose(fromList(), indexOf(fromList(), QStringLiteral("traditional Unix time")));
    const QList<SeenModal> seen = clickCalculate();
    QCOMPARE(seen.size(), 1);
    QVERIFY(seen[0].texts.join(QString()).startsWith(QStringLiteral("Error: a number alone")));
    QCOMPARE(result()->text(), QString());
    // By its size: the unit chosen is said in the description field, until
    // the From choice changes.
    choose(fromList(), indexOf(fromList(), QStringLiteral("A Unix count, its unit by its size")));
    QVERIFY(clickCalculate().isEmpty());
    QCOMPARE(result()->text(), QStringLiteral("2025-12-24T04:01:02Z"));
    QCOMPARE(description()->text(), QStringLiteral(" read as Unix milliseconds (12 to 14 digits)"));
    choose(fromList(), indexOf(fromList(), QStringLiteral("Unix time in milliseconds")));
    QCOMPARE(description()->text(), QStringLiteral(" ms since 1.01.1970, as JavaScript's Date.now()"));
  }

  // The focus starts on the From list, and it shows there before any key is
  // pressed: in every style, the list looks different with the focus than
  // without it.
  void theFocusShowsAtStartInEveryStyle() {
    const QStringList styles = QStyleFactory::keys();
    QVERIFY(!styles.isEmpty());
    for (const QString& name : styles) {
      std::unique_ptr<QStyle> style(QStyleFactory::create(name));
      QVERIFY(style != nullptr);
      CConverterDialog fresh;
      fresh.setStyle(style.get());
      for (QWidget* widget : fresh.findChildren<QWidget*>()) widget->setStyle(style.get());
      fresh.show();
      fresh.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&fresh));
      auto* list = fresh.findChild<QComboBox*>(QStringLiteral("fromList"));
      QCOMPARE(QApplication::focusWidget(), list);
      const QImage focused = list->grab().toImage();
      fresh.findChild<QLineEdit*>(QStringLiteral("inputField"))->setFocus(Qt::MouseFocusReason);
      QTRY_VERIFY(!list->hasFocus());
      const QImage unfocused = list->grab().toImage();
      QVERIFY2(focused != unfocused, qPrintable(name + QStringLiteral(": no focus shows on the From list")));
    }
  }

  void tabOrderAndAccessibleNames() {
    const QList<QWidget*> order = {fromList(), input(),  toList(), calculate(),
                                   exitButton(), result(), hint(),  description()};
    for (qsizetype i = 0; i < order.size(); ++i) {
      QCOMPARE(QApplication::focusWidget(), order[i]);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), fromList());  // and round again
    const std::pair<QWidget*, const char*> names[] = {
        {fromList(), "From"}, {toList(), "To"},      {input(), "Input"},
        {result(), "Result"}, {hint(), "Expected input format"}, {description(), "Description"},
    };
    for (const auto& [widget, name] : names) QCOMPARE(widget->accessibleName(), QString::fromLatin1(name));
  }

  void calculateAtStartShowsNowAsAStardate() {
    const std::time_t before = std::time(nullptr);
    QVERIFY(clickCalculate().isEmpty());
    const std::time_t after = std::time(nullptr);
    const QString text = result()->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\[-?\\d+\\]\\d{4,5}\\.\\d{4}$")).match(text).hasMatch(),
             qPrintable(text));
    // Read back: the stardate's start lies within the unit before now.
    tessarin::Instant instant;
    QVERIFY(tessarin::read_input(text.toLatin1().constData(), instant));
    const auto seconds = static_cast<long long>(instant.seconds - tessarin::unix_epoch);
    QVERIFY(seconds >= before - 4 && seconds <= after);
  }

  void fromListChangesOnlyHintAndDescription_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("description");
    QTest::newRow("Gregorian") << 0 << " yyyy-mm-dd(Thh:mm(:ss))" << " commonly used in 20. century";
    QTest::newRow("Quadcent") << 1 << " yyyy*mm*dd(Thh:mm(:ss))" << " without leap years, see NORVEX";
    QTest::newRow("Stardate") << 2 << " [(-)issue]nnnn(n)(.dd)" << " used in 23. and 24. century";
    QTest::newRow("Julian") << 3 << " yyyy=mm=dd(Thh:mm(:ss))" << " Julius Caesar's solar calendar";
    QTest::newRow("Unix") << 4 << " U(-)nnnnnnnnnn" << " seconds since 1.01.1970";
    QTest::newRow("Unix hex") << 5 << " U(-)0xnnnnnnnnnn" << " seconds since 1.01.1970, (hex)";
  }
  void fromListChangesOnlyHintAndDescription() {
    QFETCH(int, index);
    QFETCH(QString, hint);
    QFETCH(QString, description);
    typeInput(QStringLiteral("U0"));
    choose(toList(), 1);
    QVERIFY(clickCalculate().isEmpty());
    // Away and back, so that the last key press is a change to this item.
    choose(fromList(), index == 5 ? 4 : 5);
    choose(fromList(), index);
    QCOMPARE(this->hint()->text(), hint);
    QCOMPARE(this->description()->text(), description);
    QCOMPARE(input()->text(), QStringLiteral("U0"));
    QCOMPARE(result()->text(), QStringLiteral("1970-01-01T00:00:00"));
    QCOMPARE(toList()->currentIndex(), 1);
    // The From list plays no part in reading.
    QVERIFY(clickCalculate().isEmpty());
    QCOMPARE(result()->text(), QStringLiteral("1970-01-01T00:00:00"));
  }

  void eachToItemConverts_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Stardate") << 0 << "[-36]9350.0000";
    QTest::newRow("Gregorian") << 1 << "1970-01-01T00:00:00";
    QTest::newRow("Quadcent") << 2 << "1970*01*01T14:27:01";
    QTest::newRow("Julian") << 3 << "1969=12=19T00:00:00";
    QTest::newRow("Unix") << 4 << "U0";
    QTest::newRow("Unix hex") << 5 << "U0x0";
  }
  void eachToItemConverts() {
    QFETCH(int, index);
    QFETCH(QString, expected);
    typeInput(QStringLiteral("U0"));
    choose(toList(), index);
    QVERIFY(clickCalculate().isEmpty());
    QCOMPARE(result()->text(), expected);
  }

  void aBadInputShowsExactlyOneBox_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("Unix") << "U1.5x" << "Error: malformed Unix date.";
    QTest::newRow("unrecognised") << "2000/01/01" << "Error: date format unrecognised.";
    QTest::newRow("number alone") << "12345"
                                  << "Error: a number alone names no notation; write U1766548862 for "
                                     "Unix seconds, @1766548862.5 for seconds with decimals or "
                                     "U1766548862345ms for milliseconds, or choose what it counts in "
                                     "the From list.";
    QTest::newRow("blank") << " x " << "Error: date format unrecognised.";
    QTest::newRow("day") << "2000-02-30" << "Error: day is out of range.";
    QTest::newRow("range") << "U-62135769601" << "Error: date is out of acceptable range.";
    QTest::newRow("stardate") << "[20]5006" << "Error: integer part is out of range.";
    QTest::newRow("not Latin-1") << QStringLiteral("U1\u20ac") << "Error: malformed Unix date.";
    QTest::newRow("Latin-1 letter") << QStringLiteral("2000-01-01\u00e9") << "Error: malformed time of day.";
  }
  void aBadInputShowsExactlyOneBox() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    typeInput(QStringLiteral("U0"));
    QVERIFY(clickCalculate().isEmpty());
    const QString previous = result()->text();
    typeInput(text);
    const QList<SeenModal> seen = clickCalculate();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].kind, QStringLiteral("message"));
    QCOMPARE(seen[0].title, QStringLiteral("Tessarin"));
    QCOMPARE(seen[0].texts, QStringList{message});
    QCOMPARE(seen[0].buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(seen[0].resultWhenShown, previous);  // the box comes before the dialog changes
    QVERIFY(result()->text().isEmpty());          // then no stale result is left standing
    QCOMPARE(input()->text(), text);
  }

  void inputsReachTheEngineWhole() {
    typeInput(QStringLiteral("U") + QString(126, QLatin1Char('0')) + QStringLiteral("1"));  // 128 characters
    choose(toList(), 4);
    QVERIFY(clickCalculate().isEmpty());
    QCOMPARE(result()->text(), QStringLiteral("U1"));
  }

  // Each field shows its longest text whole at the default font: the
  // cursor moves from its start to its end by the text's whole width,
  // which it would not if the field had to scroll.
  void eachFieldShowsItsLongestTextWhole() {
    QStringList hints, descriptions, results;
    for (const tessarin::form::FromListItem& row : tessarin::form::from_list()) {
      hints << QString::fromStdU16String(row.hint);
      descriptions << QString::fromStdU16String(row.description);
    }
    for (const std::u16string& text : tessarin::form::result_texts()) {
      results << QString::fromStdU16String(text);
    }
    QVERIFY(results.contains(QStringLiteral("Fri, 31 Dec 9999 23:59:59 GMT")) ||
            results.contains(QStringLiteral("Thu, 24 Dec 2026 04:01:02 GMT")));
    const QList<std::pair<QLineEdit*, QStringList>> fields = {
        {hint(), hints}, {description(), descriptions}, {result(), results}};
    for (const auto& entry : fields) {
      QLineEdit* const field = entry.first;
      const QStringList& texts = entry.second;
      for (const QString& text : texts) {
        // The field scrolls to its cursor as it paints.
        const auto cursor_at = [field](int position) {
          field->setCursorPosition(position);
          field->grab();
          return field->inputMethodQuery(Qt::ImCursorRectangle).toRectF().center().x();
        };
        field->setText(text);
        const qreal start = cursor_at(0);
        const qreal end = cursor_at(static_cast<int>(text.size()));
        field->setCursorPosition(0);
        QVERIFY2(end - start >= QFontMetrics(field->font()).horizontalAdvance(text) - 1,
                 qPrintable(field->objectName() + QStringLiteral(": ") + text));
      }
    }
  }

  // A longer text than 128 characters, typed or pasted, stays whole in the
  // field and is refused with the limit named; nothing is cut unseen.
  void aLongerInputIsRefusedNotCut() {
    const QString pasted = QStringLiteral("U") + QString(127, QLatin1Char('0')) + QStringLiteral("1");
    QApplication::clipboard()->setText(pasted);
    input()->clear();
    QTest::keyClick(input(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(input()->text(), pasted);
    {
      // Another From item takes the input as it stands: no box yet.
      ModalWatcher watcher(result());
      choose(fromList(), 4);
      QVERIFY(watcher.seen.isEmpty());
    }
    const QList<SeenModal> seen = clickCalculate();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].texts, QStringList{QStringLiteral("Enter no more than 128 characters.")});
    QCOMPARE(input()->text(), pasted);
  }

  void theResultIsReadOnlyButCanBeCopied() {
    typeInput(QStringLiteral("U0"));
    choose(toList(), 1);
    QVERIFY(clickCalculate().isEmpty());
    // Tab from "Exit" to the result selects it; typing changes nothing.
    exitButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(exitButton(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), result());
    QTest::keyClicks(result(), QStringLiteral("xyz"));
    QTest::keyClick(result(), Qt::Key_Backspace);
    QCOMPARE(result()->text(), QStringLiteral("1970-01-01T00:00:00"));
    QTest::keyClick(result(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(result(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1970-01-01T00:00:00"));
  }

  void enterPressesCalculateUnlessOnExit() {
    typeInput(QStringLiteral("U16"));
    choose(toList(), 5);
    for (QWidget* focus : {static_cast<QWidget*>(input()), static_cast<QWidget*>(toList()),
                           static_cast<QWidget*>(fromList()), static_cast<QWidget*>(result())}) {
      result()->clear();
      focus->setFocus(Qt::TabFocusReason);
      ModalWatcher watcher;
      QTest::keyClick(focus, Qt::Key_Return);
      QVERIFY(watcher.seen.isEmpty());
      QCOMPARE(result()->text(), QStringLiteral("U0x10"));
      QVERIFY(dialog->isVisible());
    }
    exitButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(exitButton(), Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int{QDialog::Accepted});
  }

  void escapeCloses() {
    QTest::keyClick(input(), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->result(), int{QDialog::Rejected});
  }

  void theAboutBoxFromTheContextMenuAndF1() {
    typeInput(QStringLiteral("U0"));
    QVERIFY(clickCalculate().isEmpty());
    const QString resultBefore = result()->text();

    {
      // Right-click on the dialog: the menu ends with the About entry after a
      // separator. Choosing it (Up from the top wraps to the last entry) opens
      // the About box, which Escape closes.
      ModalWatcher menuWatcher(nullptr, [](QWidget* modal) {
        if (qobject_cast<QMenu*>(modal) != nullptr) {
          QTest::keyClick(modal, Qt::Key_Up);
          QTest::keyClick(modal, Qt::Key_Return);
        } else {
          QTest::keyClick(modal, Qt::Key_Escape);
        }
      });
      const QPoint where = dialog->rect().center();
      QContextMenuEvent event(QContextMenuEvent::Mouse, where, dialog->mapToGlobal(where));
      QApplication::sendEvent(dialog, &event);
      QTRY_COMPARE(menuWatcher.seen.size(), 2);
      QCOMPARE(menuWatcher.seen[0].kind, QStringLiteral("menu"));
      QCOMPARE(menuWatcher.seen[0].buttons.mid(menuWatcher.seen[0].buttons.size() - 2),
               (QStringList{QStringLiteral("-"), QStringLiteral("&About Calculator...")}));
      const SeenModal about = menuWatcher.seen[1];
      QCOMPARE(about.kind, QStringLiteral("about"));
      QCOMPARE(about.title, QStringLiteral("About calculator..."));
      QCOMPARE(about.texts, (QStringList{QStringLiteral("Tessarin, version %1.%2")
                                             .arg(TESSARIN_VERSION_MAJOR)
                                             .arg(TESSARIN_VERSION_MINOR),
                                         QStringLiteral(TESSARIN_COPYRIGHT),
                                         QStringLiteral("https://tessarin.example.org"),
                                         QStringLiteral(TESSARIN_ACKNOWLEDGEMENT)}));
      QCOMPARE(about.buttons, QStringList{QStringLiteral("OK")});
    }

    // F1, then "OK"; then F1 and the window's Close.
    for (const bool close_window : {false, true}) {
      dialog->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(dialog));
      input()->setFocus();
      ModalWatcher watcher(nullptr, [close_window](QWidget* modal) {
        if (close_window) {
          modal->close();
        } else {
          QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("okButton")),
                            Qt::LeftButton);
        }
      });
      QTest::keyClick(input(), Qt::Key_F1);
      QCOMPARE(watcher.seen.size(), 1);
      QCOMPARE(watcher.seen[0].kind, QStringLiteral("about"));
    }
    QVERIFY(dialog->isVisible());
    QCOMPARE(input()->text(), QStringLiteral("U0"));
    QCOMPARE(result()->text(), resultBefore);
  }

  // The program runs the dialog modally and ends however it is closed.
  void theApplicationEndsWhenTheDialogCloses_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("Exit") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("Close") << 2;
  }
  void theApplicationEndsWhenTheDialogCloses() {
    QFETCH(int, way);
    delete dialog;
    dialog = nullptr;
    CConverterApp app;
    ModalWatcher watcher(nullptr, [way](QWidget* modal) {
      if (way == 0) QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("exitButton")), Qt::LeftButton);
      if (way == 1) QTest::keyClick(modal, Qt::Key_Escape);
      if (way == 2) modal->close();
    });
    watcher.watch_dialogs_ = true;
    QCOMPARE(app.InitInstance(), false);
    QCOMPARE(watcher.seen.size(), 1);
    QCOMPARE(watcher.seen[0].title, QStringLiteral("Tessarin"));
    QCOMPARE(app.m_pMainWnd, nullptr);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  InstallMessageBox();
  // A test that blocks in a nested loop fails instead of hanging CI.
  QTimer::singleShot(60000, [] { qFatal("GUI test watchdog: still running after 60 s"); });
  DialogTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "dialog_test.moc"
