// CTest label: kit
// Tones, the rich-text helper, the layout emptier and the kit's tables.
#include "socle/erreurs.h"
#include "soutien/impression.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QVBoxLayout>

using theme::Theme;

namespace {

// The cast gives null when the running application is not a QApplication, and it is dereferenced
// at once, so one must exist before a test calls this.
QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

// With a null receiver, this delivers the pending deleteLater() calls of the current thread's
// objects at once and leaves other posted events queued. No event loop runs between the steps of a
// test, so without it the widgets would outlive the checks.
void supprimer_les_differes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

// Each call to theme::appliquer changes what couleurs_du_ton returns, so a pair is compared with
// the theme applied just before.
TEST(Tons, ChaqueTonLitSaPaireDeJetons) {
    for (const char* mode : {"sombre", "clair"}) {
        const Theme& t = theme::appliquer(app(), mode);
        EXPECT_EQ(widgets::couleurs_du_ton("ok"), std::make_pair(t.ok, t.ok_fond));
        EXPECT_EQ(widgets::couleurs_du_ton("alerte"), std::make_pair(t.alerte, t.alerte_fond));
        EXPECT_EQ(widgets::couleurs_du_ton("erreur"), std::make_pair(t.erreur, t.erreur_fond));
        // The accent's ink is the soft accent.
        EXPECT_EQ(widgets::couleurs_du_ton("accent"), std::make_pair(t.accent_doux, t.accent_fond));
        // Names match exactly, case included: "OK" and "Erreur" are not the tones "ok" and
        // "erreur", and fall back to the neutral pair as an unknown name does.
        for (const char* neutre : {"neutre", "info", "faible", "OK", "Erreur", ""}) {
            EXPECT_EQ(widgets::couleurs_du_ton(neutre), std::make_pair(t.texte_faible, t.fond_3)) << neutre;
        }
    }
    // A school accent is read at the next call.
    theme::appliquer(app(), "clair", "#1F8F74");
    // The background is the accent's own bytes in decimal, 1F = 31, 8F = 143, 74 = 116, at an
    // opacity of 0.16.
    EXPECT_EQ(widgets::couleurs_du_ton("accent"),
              std::make_pair(QString("#1F8F74"), QString("rgba(31, 143, 116, 0.16)")));
    // Every ink is a plain colour; every background reads through the one colour reader.
    for (const QString& ton : widgets::TONS) {
        // The school accent is still applied here, so the "accent" turn of the loop reads the
        // derived rgba() text. QColor's constructor cannot parse that form, hence widgets::couleur
        // for the background.
        const auto [encre, fond] = widgets::couleurs_du_ton(ton);
        EXPECT_TRUE(QColor(encre).isValid()) << ton.toStdString();
        EXPECT_TRUE(widgets::couleur(fond).isValid()) << ton.toStdString();
    }
    // The opacity is cut down, not rounded: 0.16 × 255 = 40.8 gives 40.
    EXPECT_EQ(widgets::couleur("rgba(217, 164, 65, 0.16)"), QColor(217, 164, 65, 40));
    // The theme outlives the test, so the dark one is put back for those that follow in the same
    // process.
    theme::appliquer(app(), "sombre");
}

TEST(Tons, LesTablesDuKit) {
    EXPECT_EQ(widgets::TONS, (QStringList{"ok", "alerte", "erreur", "neutre", "accent"}));
    EXPECT_EQ(widgets::HAUTEUR_PASTILLE, 22);
    EXPECT_EQ(widgets::MARGE_PASTILLE, 9);
    EXPECT_EQ(widgets::POINT, 5);
    EXPECT_EQ(widgets::ECART_POINT, 11);
    EXPECT_EQ(widgets::JEU_PASTILLE, 4);
    // Only the size and the two ends are pinned; a changed entry in the middle would pass.
    EXPECT_EQ(widgets::ICONES_DES_CARTES.size(), 16u);
    EXPECT_EQ(widgets::ICONES_DES_CARTES.front().icone, "percent");
    EXPECT_EQ(widgets::ICONES_DES_CARTES.back().mots.last(), "par mois");
    EXPECT_EQ(widgets::ICONE_PAR_DEFAUT, "bar-chart");
    ASSERT_EQ(widgets::NOMS_DES_TOUCHES.size(), 18u);
    const QMap<QString, QString> attendus = {{"Shift", "Maj"},      {"Del", "Suppr"},
                                             {"Delete", "Suppr"},   {"Esc", "Échap"},
                                             {"Escape", "Échap"},   {"Return", "Entrée"},
                                             {"Enter", "Entrée"},   {"Left", "←"},
                                             {"Right", "→"},        {"Up", "↑"},
                                             {"Down", "↓"},         {"PgUp", "Pg préc"},
                                             {"PgDown", "Pg suiv"}, {"Backspace", "Retour arr"},
                                             {"Space", "Espace"},   {"Ins", "Inser"},
                                             {"Home", "Début"},     {"End", "Fin"}};
    // A key absent from `attendus` yields an empty QString, so an unexpected entry fails through
    // its written text.
    for (const auto& [touche, ecrite] : widgets::NOMS_DES_TOUCHES)
        EXPECT_EQ(attendus.value(touche), ecrite) << touche.toStdString();
    EXPECT_EQ(widgets::CarteChiffre::LARGEUR_MINIMALE, 168);
    EXPECT_EQ(widgets::GrilleDeCartes::LARGEUR_CARTE, 168);
    EXPECT_EQ(widgets::GrilleDeCartes::ECART, 18);
    EXPECT_EQ(widgets::Pictogramme::COTE, 32);
    EXPECT_EQ(widgets::Pictogramme::DESSIN, 18);
}

TEST(TexteRiche, LeGabaritFormateEtChaqueValeurEstEchappee) {
    theme::appliquer(app(), "sombre");
    QWidget page;
    auto* etiquette = new QLabel(&page);
    // Tags in the template stay markup while the values are escaped, and doubled braces come out
    // as single ones.
    widgets::texte_riche(
        etiquette, "<b>{nom}</b><br>{raison} ({n}, {taux}) {{littéral}}",
        {{"nom", "<img src=\"/etc/x.png\"> Diop & fils"}, {"raison", "l'a \"dit\""}, {"n", 12}, {"taux", 0.5}});
    EXPECT_EQ(etiquette->textFormat(), Qt::RichText);
    EXPECT_EQ(etiquette->text(),
              "<b>&lt;img src=&quot;/etc/x.png&quot;&gt; Diop &amp; fils</b><br>l&#x27;a &quot;dit&quot; (12, 0.5) "
              "{littéral}");
    // The plain-text rule of the application style leaves a label set to rich text alone.
    page.setAttribute(Qt::WA_DontShowOnScreen);
    // A widget is polished when first shown, which is when a style can alter the label; the
    // attribute that keeps the page off the screen has to be set before.
    page.show();
    EXPECT_EQ(etiquette->textFormat(), Qt::RichText);
    // Shown, the value reads as typed: the document holds the characters, not an image.
    QTextDocument document;
    // Parsing decodes the entities and turns the <br> into a line feed in the plain text.
    document.setHtml(etiquette->text());
    EXPECT_EQ(document.toPlainText(), "<img src=\"/etc/x.png\"> Diop & fils\nl'a \"dit\" (12, 0.5) {littéral}");
}

TEST(TexteRiche, UnChampSansValeurEstUneErreur) {
    QLabel etiquette("avant");
    // Starts from plain text so that the format check after the refusal shows a real change.
    etiquette.setTextFormat(Qt::PlainText);
    try {
        widgets::texte_riche(&etiquette, "<b>{nom}</b> {prenom}", {{"nom", "Ba"}});
        FAIL();
    } catch (const ValeurRefusee& e) {
        EXPECT_EQ(e.message(), "Le gabarit nomme « prenom », qui n'a pas de valeur.");
    }
    // A refused template still leaves the label in rich text, but its text is untouched: "nom" had
    // a value, yet no half-filled result was written.
    EXPECT_EQ(etiquette.textFormat(), Qt::RichText);
    EXPECT_EQ(etiquette.text(), "avant");
    // A lone brace is refused on either side; a literal one must be doubled.
    EXPECT_THROW(widgets::texte_riche(&etiquette, "une } seule"), ValeurRefusee);
    EXPECT_THROW(widgets::texte_riche(&etiquette, "une { ouverte"), ValeurRefusee);
}

TEST(ViderDisposition, LesDispositionsImbriqueesSontVideesJusquALeursWidgets) {
    QWidget page;
    auto* disposition = new QVBoxLayout(&page);
    // QPointer turns null when its widget is destroyed, which lets the test watch all five labels
    // without owning them.
    QList<QPointer<QWidget>> widgets_poses;
    for (int i = 0; i < 2; ++i) {
        auto* w = new QLabel("haut", &page);
        disposition->addWidget(w);
        widgets_poses.append(w);
    }
    // Created without a parent: addLayout hands it to the outer layout.
    auto* imbriquee = new QHBoxLayout();
    disposition->addLayout(imbriquee);
    for (int i = 0; i < 3; ++i) {
        auto* w = new QLabel("rangée", &page);
        imbriquee->addWidget(w);
        widgets_poses.append(w);
    }
    // A stretch is an item with neither widget nor layout, so emptying must cope with both being
    // null.
    imbriquee->addStretch(1);
    QPointer<QLayout> garde(imbriquee);

    widgets::vider_disposition(disposition);
    EXPECT_EQ(disposition->count(), 0);
    // Scheduled, not yet gone: the deletion happens on the event loop.
    for (const auto& w : widgets_poses) EXPECT_FALSE(w.isNull());
    supprimer_les_differes();
    for (const auto& w : widgets_poses) EXPECT_TRUE(w.isNull());
    // The nested layout was emptied, then released with its item.
    EXPECT_TRUE(garde.isNull());
    EXPECT_TRUE(page.findChildren<QLabel*>().isEmpty());

    widgets::vider_disposition(disposition);  // an empty layout: nothing happens
    EXPECT_EQ(disposition->count(), 0);
    // A null layout is accepted; the check is simply that the call returns.
    widgets::vider_disposition(nullptr);
}
