// CTest label: formulaire
// Putting stored values into the fields and reading them back, the readers of stored texts and
// dates, the optional date and the Markdown field.
#include "soutien_formulaire.h"

#include "socle/monnaie.h"
#include "soutien/acces/ressource.h"
#include "soutien/jour_des_essais.h"
#include "ui/kit/markdown.h"
#include "ui/kit/photo.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>

using formulaire::_date;
using formulaire::_texte;
using formulaire::DateFacultative;
using formulaire::FormulaireRessource;
using ressources::Champ;
using namespace soutien_formulaire;

namespace {

// Today as the form reads it, taken when the test runs: the test program sets its time zone only
// in main, after static initialisation (between 23:00 and midnight UTC, Paris is already a day on).
QString aujourdhui() { return soutien::aujourdhui_a_l_ecole().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// A field has no single empty value: a stored null reads back as 08:00 for a time, today for a
// date, null for an optional date or a whole number, "" for a long text and false for a bool. Each
// case goes through two forms, one given the value by poser_valeur() and one built on a row
// holding it, because opening a row must give the same result as setting the field.
TEST(Valeurs, ChaqueSorteSePoseEtSeRelit) {
    const ressources::Paires deux = {{"a", "Premier"}, {"b", "Second"}};
    struct Cas {
        // Members left out of the braces keep their defaults, so {.cle = "t"} alone is the plain
        // text field, and a type the form does not know behaves like it.
        Champ champ;
        // The value as stored, which may be of another JSON type than the one read back: a decimal
        // arrives as 12.5 or as "1500.5", a whole number as "12".
        Json pose;
        // What a read must give, in the form's own types: 12.5 comes back as the string "12.50",
        // padded to two decimals unless decimales says otherwise, while "12" comes back as the
        // number 12.
        Json lu;
    };
    // A choice treats a missing value by its requis flag. With deux and null, the optional list
    // reads "a", its first item, while the required one reads null so that nobody's choice is made
    // for them. An optional list whose first key is "" reads null as well. For refs the answer
    // follows the order of the choices, not of the stored array: [7, 3] reads ["3", "7"], as
    // strings.
    const std::vector<Cas> cas = {
        {{.cle = "h", .type = "heure"}, "14:30:00", "14:30"},
        {{.cle = "h", .type = "heure"}, nullptr, "08:00"},
        {{.cle = "h", .type = "heure"}, "", "08:00"},
        {{.cle = "h", .type = "heure"}, "midi", "08:00"},  // unchanged from the creation's 08:00
        {{.cle = "d", .type = "date"}, "2025-09-01T10:00:00+01:00", "2025-09-01"},
        {{.cle = "d", .type = "date"}, "2025-09-01", "2025-09-01"},
        {{.cle = "d", .type = "date"}, nullptr, json::utf8(aujourdhui())},
        {{.cle = "d", .type = "date"}, "pas une date", json::utf8(aujourdhui())},
        {{.cle = "df", .type = "date_facultative"}, nullptr, nullptr},
        {{.cle = "df", .type = "date_facultative"}, "2025-09-01T23:30:00.123456+02:00", "2025-09-01"},
        {{.cle = "n", .type = "decimal"}, 12.5, "12.50"},
        {{.cle = "n", .type = "decimal"}, "1500.5", "1500.50"},
        {{.cle = "n", .type = "decimal", .decimales = 7}, 12.6392, "12.6392000"},
        {{.cle = "n", .type = "entier"}, "12", 12},
        {{.cle = "n", .type = "entier"}, 0, 0},
        {{.cle = "n", .type = "entier"}, nullptr, nullptr},
        {{.cle = "n", .type = "entier"}, "douze", nullptr},
        {{.cle = "t"}, "", nullptr},
        {{.cle = "t"}, "  Bamako \n", "Bamako"},
        {{.cle = "t"}, true, "Oui"},
        {{.cle = "t"}, 0, "0"},
        {{.cle = "t", .type = "inconnue"}, "texte", "texte"},
        {{.cle = "l", .type = "texte_long"}, "", ""},
        {{.cle = "l", .type = "texte_long"}, nullptr, ""},
        {{.cle = "l", .type = "texte_long"}, " deux\nlignes  ", "deux\nlignes"},
        {{.cle = "m", .type = "markdown"}, nullptr, ""},
        {{.cle = "m", .type = "markdown"}, "  # Titre\n\n", "# Titre"},
        {{.cle = "b", .type = "bool"}, 0, false},
        {{.cle = "b", .type = "bool"}, "", false},
        {{.cle = "b", .type = "bool"}, nullptr, false},
        {{.cle = "b", .type = "bool"}, 1, true},
        {{.cle = "b", .type = "bool"}, "oui", true},
        {{.cle = "b", .type = "bool"}, Json::array({1}), true},
        {{.cle = "c", .type = "choix", .choix = deux}, nullptr, "a"},
        {{.cle = "c", .type = "choix", .choix = deux}, "b", "b"},
        {{.cle = "c", .type = "choix", .choix = deux}, "z", "a"},
        {{.cle = "c", .type = "choix", .choix = {{"", "—"}, {"pere", "Père"}}}, nullptr, nullptr},
        {{.cle = "c", .type = "choix", .requis = true, .choix = deux}, nullptr, nullptr},
        {{.cle = "c", .type = "choix", .requis = true, .choix = deux}, "b", "b"},
        {{.cle = "r", .type = "ref", .ref = "classes"}, nullptr, nullptr},
        {{.cle = "rs", .type = "refs", .choix = {{"3", "Trois"}, {"5", "Cinq"}, {"7", "Sept"}}},
         Json::array({7, 3}),
         Json::array({"3", "7"})},
        {{.cle = "rs", .type = "refs", .choix = deux}, nullptr, Json::array()},
        {{.cle = "p", .type = "photo"}, "https://ecole.example/media/eleves/awa.jpg", nullptr},
    };
    // A new form for each case keeps a value left by one case from hiding a failure in the next.
    for (const Cas& c : cas) {
        const std::string quoi = c.champ.type.toStdString() + " ← " + c.pose.dump();
        auto f = formulaire_de(c.champ);
        f->poser_valeur(c.champ, c.pose);
        EXPECT_EQ(lu(*f, c.champ), c.lu) << quoi;
        // Reading changes nothing.
        EXPECT_EQ(lu(*f, c.champ), c.lu) << quoi;
        // The same through a whole row being modified.
        auto g = formulaire_de(c.champ, Json{{"id", "1"}, {json::utf8(c.champ.cle), c.pose}});
        // An unreadable time leaves the field at what it already held. The expected 08:00 is the
        // starting value of a creation form, so it says nothing of a form built on a row, and this
        // one case is left out there.
        if (c.pose != Json("midi")) {
            EXPECT_EQ(lu(*g, c.champ), c.lu) << quoi << " (ligne)";
        }
    }
}

// What is displayed differs from what is read: the date field shows 01/09/2025 where lu() gives
// 2025-09-01. These checks pin the displayed side, which the table of reads cannot see.
TEST(Valeurs, CeQueLesWidgetsMontrent) {
    const Champ date{.cle = "d", .type = "date"};
    auto f = formulaire_de(date);
    f->poser_valeur(date, "2025-09-01T10:00:00+01:00");
    // static_cast checks nothing at run time, so the key must name a field whose type really
    // builds this widget. Changing the type of a Champ here means changing the cast too.
    EXPECT_EQ(static_cast<QDateEdit*>(f->widget("d"))->text(), QStringLiteral("01/09/2025"));
    const Champ photo{.cle = "photo", .type = "photo"};
    auto p = formulaire_de(photo);
    auto* champ_photo = static_cast<photo::ChampPhoto*>(p->widget("photo"));
    p->poser_valeur(photo, "https://ecole.example/media/eleves/awa.jpg");
    // The label names the stored photo by its file, although reading the same field gives null: a
    // photo already stored is shown, not sent back as a new one.
    EXPECT_TRUE(champ_photo->etiquette->text().contains(QStringLiteral("awa.jpg")));
    p->poser_valeur(photo, nullptr);
    EXPECT_TRUE(champ_photo->etiquette->text().contains(QStringLiteral("aucune")));
    // A decimal shows its decimal comma.
    const Champ bareme{.cle = "bareme", .type = "decimal"};
    // The comma belongs to the display only. The same 12.5 is read back as "12.50", with a dot.
    auto b = formulaire_de(bareme);
    b->poser_valeur(bareme, 12.5);
    EXPECT_EQ(static_cast<QLineEdit*>(b->widget("bareme"))->text(), QStringLiteral("12,50"));
}

// The list of modes offered is a setting of the whole program, so it has to be narrowed before the
// form is built, and every test run later in the same process would otherwise see cash alone.
TEST(Valeurs, UnChoixQueLaListeNeProposePlus) {
    // The instance proposes cash alone; a sale paid by cheque keeps its mode, under its label.
    monnaie::definir(QStringLiteral("F"), Json::array({Json::array({"especes", "Espèces"})}));
    // choix holds every known mode with its label, and choix_filtre narrows what is offered to the
    // modes of the instance. The label of a mode no longer offered can therefore still be found in
    // choix.
    const Champ mode{.cle = "mode_paiement",
                     .libelle = "Mode",
                     .type = "choix",
                     .requis = true,
                     .choix = ressources::MODES_PAIEMENT,
                     .defaut = "especes",
                     .choix_filtre = "modes_paiement"};
    // The row stores cheque, which the narrowed list lacks. It is found in choix, added to the
    // list and selected, so saving the row again does not turn a cheque into cash.
    auto f = formulaire_de(mode, Json{{"id", "v1"}, {"mode_paiement", "cheque"}});
    auto* liste = static_cast<QComboBox*>(f->widget("mode_paiement"));
    EXPECT_EQ(liste->currentText(), QStringLiteral("Chèque"));
    EXPECT_EQ(lu(*f, mode), Json("cheque"));
    // Counted once the cheque is in the list, so that the comparison below sees any further
    // addition.
    const int compte = liste->count();
    // Found in neither: the first item stays, nothing is appended.
    f->poser_valeur(mode, "troc");
    // Unlike cheque, troc is not in choix either, so there is no label to add it under. The
    // selection goes back to index 0 and reads especes instead of staying on the cheque.
    EXPECT_EQ(liste->count(), compte);
    EXPECT_EQ(liste->currentIndex(), 0);
    EXPECT_EQ(lu(*f, mode), Json("especes"));
    // This must run whatever the checks above found. They are all EXPECT, which carries on after a
    // failure; an ASSERT would leave the test before this line.
    monnaie::definir();
}

// The fields are read straight after construction, with no row and no value put, to pin what a
// creation form sends when nobody touches it.
TEST(Valeurs, CreationAPresPoser) {
    const ressources::Ressource r = ressource_de({Champ{.cle = "photo", .type = "photo"},
                                                  Champ{.cle = "rs", .type = "refs", .choix = {{"1", "Un"}}},
                                                  Champ{.cle = "b", .type = "bool"}, Champ{.cle = "h", .type = "heure"},
                                                  Champ{.cle = "df", .type = "date_facultative"}, Champ{.cle = "t"}});
    // No mirror is needed here: the one list of this form brings its own choices.
    FormulaireRessource f(r, nullptr);
    // The indices follow the order of the braces above. "Nothing" has three distinct forms in what
    // is read: null for the photo, an empty array for refs and false for the bool.
    EXPECT_EQ(lu(f, r.champs[0]), Json());
    EXPECT_EQ(lu(f, r.champs[1]), Json::array());
    EXPECT_EQ(lu(f, r.champs[2]), Json(false));
    EXPECT_EQ(lu(f, r.champs[3]), Json("08:00"));
    EXPECT_EQ(lu(f, r.champs[4]), Json());
    EXPECT_EQ(lu(f, r.champs[5]), Json());
}

// These two readers work on the stored value alone, with no field in between, so no display format
// applies to them.
TEST(Valeurs, TexteEtDateDUneValeurStockee) {
    // Only null gives an empty text: false and 0 are real values and read "Non" and "0". Numbers
    // keep a dot and get no padding, 12.5 giving "12.5" where the decimal field shows "12,50".
    for (const auto& [valeur, texte] : std::initializer_list<std::pair<Json, const char*>>{
             {true, "Oui"}, {false, "Non"}, {nullptr, ""}, {0, "0"}, {12.5, "12.5"}, {"été", "été"}, {1500, "1500"}})
        EXPECT_EQ(_texte(valeur), QString::fromUtf8(texte)) << valeur.dump();
    const QDate rentree(2025, 9, 1);
    // The day is taken as written, with no time zone conversion: 23:30Z on 1 September is already
    // 01:30 on the 2nd in Paris, yet the 1st is expected. The day must be a real one in the full
    // yyyy-MM-dd form, which refuses 2025-02-30 and 2025-9-1, and a time that follows must be
    // valid too: 25:00 makes the whole value unreadable rather than dropping the time.
    for (const auto& [valeur, jour] :
         std::initializer_list<std::pair<Json, std::optional<QDate>>>{{"2025-09-01T23:30:00.123456+02:00", rentree},
                                                                      {"2025-09-01T23:30:00Z", rentree},
                                                                      {"2025-09-01", rentree},
                                                                      {"2025-09-01 08:15", rentree},
                                                                      {"2025-09-01T08:15:30", rentree},
                                                                      {"", std::nullopt},
                                                                      {nullptr, std::nullopt},
                                                                      {false, std::nullopt},
                                                                      {0, std::nullopt},
                                                                      {"01/09/2025", std::nullopt},
                                                                      {"2025-02-30", std::nullopt},
                                                                      {"2025-09-01T25:00", std::nullopt},
                                                                      {"2025-9-1", std::nullopt},
                                                                      {"20250901", std::nullopt}})
        EXPECT_EQ(_date(valeur), jour) << valeur.dump();
}

namespace {

// sendEvent() delivers at once and does not take ownership, so the event can live on the stack and
// the caller can check the widget on the next line, with no event loop or keyboard focus.
void presser(QWidget* w, int touche) {
    QKeyEvent appui(QEvent::KeyPress, touche, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &appui);
}

// A press on the arrow of the field, which opens its calendar.
void cliquer_la_fleche(QDateEdit* date) {
    QStyleOptionSpinBox option;
    option.initFrom(date);
    option.subControls = QStyle::SC_All;
    const QRect fleche = date->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, date);
    // When the style gives no rectangle for the arrow, the press lands 4 pixels from the right
    // edge at mid-height: (96, 15) for a field 100 wide and 30 high.
    const QPointF point = fleche.isValid() ? QPointF(fleche.center()) : QPointF(date->width() - 4, date->height() / 2);
    QMouseEvent appui(QEvent::MouseButtonPress, point, date->mapToGlobal(point), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(date, &appui);
}

}  // namespace

// The widget has no empty state of its own: emptiness is its minimum date, VIDE, displayed as a
// dash and read as nullopt. Hence a real date at that bound cannot be told from no date.
TEST(Valeurs, DateFacultativeVideOuDatee) {
    DateFacultative d;
    EXPECT_EQ(d.text(), QStringLiteral("—"));
    EXPECT_EQ(d.valeur(), std::nullopt);
    EXPECT_EQ(d.minimumDate(), DateFacultative::VIDE);
    d.poser(QDate(2025, 9, 1));
    EXPECT_EQ(d.text(), QStringLiteral("01/09/2025"));
    EXPECT_EQ(d.valeur(), QDate(2025, 9, 1));
    d.poser(std::nullopt);
    EXPECT_EQ(d.text(), QStringLiteral("—"));
    // 2000-01-01 and any earlier date cannot be held.
    for (const QDate& jour : {QDate(2000, 1, 1), QDate(1999, 12, 31)}) {
        // A valid date goes in first, so that a poser() which merely ignored the early date would
        // leave 2025 in place and fail.
        d.poser(QDate(2025, 9, 1));
        d.poser(jour);
        EXPECT_EQ(d.text(), QStringLiteral("—"));
        EXPECT_EQ(d.valeur(), std::nullopt);
    }
    // One press of Delete or Backspace empties it, whichever section holds the cursor.
    for (const int touche : {int(Qt::Key_Delete), int(Qt::Key_Backspace)})
        for (const auto section :
             {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection, QDateTimeEdit::YearSection}) {
            // Put back before each of the six runs (two keys, three sections), since the previous
            // press emptied the field.
            d.poser(QDate(2025, 9, 1));
            d.setCurrentSection(section);
            presser(&d, touche);
            EXPECT_EQ(d.valeur(), std::nullopt) << touche << " " << section;
            EXPECT_EQ(d.text(), QStringLiteral("—"));
        }
    // Another key is the date field's own.
    d.poser(QDate(2025, 9, 1));
    d.setCurrentSection(QDateTimeEdit::DaySection);
    // Up steps the section under the cursor, here the day, from the 1st to the 2nd. It shows that
    // the handling of Delete and Backspace lets other keys through.
    presser(&d, Qt::Key_Up);
    EXPECT_EQ(d.valeur(), QDate(2025, 9, 2));
}

// An empty field really holds VIDE, whose month would be a useless place to open the calendar. It
// has to open on the current month without that month becoming the field's value.
TEST(Valeurs, LeCalendrierDUneDateVideSOuvreSurCeMois) {
    QWidget hote;
    // The host counts as shown, so its children are visible and laid out, but no window appears on
    // the screen. Both fields belong to the host, which deletes them.
    hote.setAttribute(Qt::WA_DontShowOnScreen);
    auto* vide = new DateFacultative(&hote);
    auto* datee = new DateFacultative(&hote);
    datee->move(0, 40);
    datee->poser(QDate(2025, 3, 14));
    hote.resize(300, 100);
    hote.show();
    const QDate aujourdhui = soutien::aujourdhui_a_l_ecole();
    cliquer_la_fleche(vide);
    ASSERT_NE(vide->calendarWidget(), nullptr);
    EXPECT_EQ(vide->calendarWidget()->yearShown(), aujourdhui.year());
    EXPECT_EQ(vide->calendarWidget()->monthShown(), aujourdhui.month());
    // Moving the calendar to this month must not choose a day: the field is still empty.
    EXPECT_EQ(vide->valeur(), std::nullopt);
    // The popup is the calendar's window. It is closed before the next field is pressed so that it
    // cannot take that press.
    vide->calendarWidget()->window()->hide();
    cliquer_la_fleche(datee);
    EXPECT_EQ(datee->calendarWidget()->yearShown(), 2025);
    EXPECT_EQ(datee->calendarWidget()->monthShown(), 3);
    datee->calendarWidget()->window()->hide();
}

// The order of the steps matters: the same widget goes from closed to open, closed, locked and
// unlocked, and each stage relies on the text and rendering left by the one before.
TEST(Valeurs, ChampMarkdownEtSonApercu) {
    formulaire::ChampMarkdown m;
    // isHidden() reads the widget's own flag. isVisible() would be false here in any case, as the
    // field itself is never shown.
    EXPECT_TRUE(m.apercu->isHidden());
    EXPECT_FALSE(m.bouton_apercu->isChecked());
    EXPECT_EQ(m.bouton_apercu->text(), QStringLiteral("Aperçu"));
    EXPECT_EQ(m.bouton_apercu->property("role").toString(), QStringLiteral("discret"));
    EXPECT_EQ(m.saisie->height(), 140);
    EXPECT_EQ(m.apercu->height(), 160);
    EXPECT_TRUE(m.apercu->isReadOnly());
    // Hidden, typing renders nothing.
    taper(m.saisie, QStringLiteral("  # Les fractions\n\nSoit $\\frac{a}{b}$ avec **b** non nul.\n\n"));
    EXPECT_TRUE(m.apercu->toPlainText().isEmpty());
    // texte() trims the ends only: the two leading spaces and the final line breaks go, the blank
    // line between title and paragraph stays.
    EXPECT_EQ(m.texte(), QStringLiteral("# Les fractions\n\nSoit $\\frac{a}{b}$ avec **b** non nul."));
    // Checked: rendered at once, the title without its mark, the formula drawn in its place.
    cliquer(m.bouton_apercu);
    ASSERT_TRUE(m.bouton_apercu->isChecked());
    EXPECT_FALSE(m.apercu->isHidden());
    const QString rendu = m.apercu->toPlainText();
    EXPECT_TRUE(rendu.startsWith(QStringLiteral("Les fractions"))) << rendu.toStdString();
    // U+FFFC is the character Qt's text documents hold in place of an inline object, so finding it
    // between the two words proves that the formula became an object and not plain text.
    EXPECT_TRUE(rendu.contains(QStringLiteral("Soit ") + QChar(0xFFFC) + QStringLiteral(" avec")))
        << rendu.toStdString();
    EXPECT_EQ(m.apercu->formules.size(), 1u);
    EXPECT_FALSE(rendu.contains(QStringLiteral("**")));
    // Every change renders again while shown, a put value included.
    m.poser("- un\n- deux");
    // A count of 1 shows that the new rendering replaces the old one; appending would give more on
    // later changes.
    EXPECT_EQ(m.apercu->toPlainText().count(QStringLiteral("deux")), 1);
    EXPECT_FALSE(m.apercu->toPlainText().contains(QStringLiteral("- ")));
    // Unchecked: hidden, keeps its last rendering, renders nothing more.
    cliquer(m.bouton_apercu);
    ASSERT_FALSE(m.bouton_apercu->isChecked());
    EXPECT_TRUE(m.apercu->isHidden());
    m.poser("tout autre chose");
    // A stale preview is expected while hidden: the field already holds the new text, and it is
    // rendered only at the next opening.
    EXPECT_TRUE(m.apercu->toPlainText().contains(QStringLiteral("deux")));
    // Locked: read-only, still enabled, its preview still opens; unlocked: editable again.
    m.activer(false);
    // Locking goes through the input's read-only flag because Qt disables the children of a
    // disabled widget, which would take the preview button away as well.
    EXPECT_TRUE(m.saisie->isReadOnly());
    EXPECT_TRUE(m.isEnabled());
    EXPECT_TRUE(m.saisie->isEnabled());
    EXPECT_TRUE(m.bouton_apercu->isEnabled());
    cliquer(m.bouton_apercu);
    EXPECT_TRUE(m.bouton_apercu->isChecked());
    EXPECT_TRUE(m.apercu->toPlainText().contains(QStringLiteral("tout autre chose")));
    m.activer(true);
    EXPECT_FALSE(m.saisie->isReadOnly());
}

// A row counts as being modified by its id, not by its presence: a row whose id is "" still opens
// a creation and leaves the creation_seule fields open, while id "7" locks them.
TEST(Valeurs, LesChampsVerrouillesSelonLaSorteEtLeMode) {
    const ressources::Ressource r = ressource_de({
        Champ{.cle = "libre", .libelle = "Libre"},
        Champ{.cle = "creation", .libelle = "Création", .creation_seule = true},
        Champ{.cle = "lu", .libelle = "Lu", .type = "entier", .lecture_seule = true},
        Champ{.cle = "objectifs", .libelle = "Objectifs", .type = "markdown", .lecture_seule = true},
        Champ{.cle = "contenu", .libelle = "Contenu", .type = "markdown", .creation_seule = true},
    });
    struct Cas {
        Json ligne;
        bool creation_active;
    };
    for (const Cas& c : std::initializer_list<Cas>{
             {Json(), true}, {{{"id", ""}, {"libre", "x"}}, true}, {{{"id", "7"}, {"libre", "x"}}, false}}) {
        FormulaireRessource f(r, nullptr, QString(), c.ligne);
        EXPECT_TRUE(f.widget("libre")->isEnabled());
        EXPECT_EQ(f.widget("creation")->isEnabled(), c.creation_active);
        EXPECT_FALSE(f.widget("lu")->isEnabled());
        // A Markdown field is only made read-only: its preview stays usable.
        for (const auto& [cle, actif] : {std::pair{"objectifs", false}, std::pair{"contenu", c.creation_active}}) {
            auto* m = static_cast<formulaire::ChampMarkdown*>(f.widget(cle));
            EXPECT_TRUE(m->isEnabled()) << cle;
            EXPECT_TRUE(m->bouton_apercu->isEnabled()) << cle;
            EXPECT_EQ(m->est_actif(), actif) << cle;
        }
    }
}
