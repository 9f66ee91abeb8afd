// CTest label: kit_cadre
// The elided label, the screen header, the banner and the read-only field.
#include "soutien/clavier_souris.h"
#include "soutien/theme_pose.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using widgets::Bandeau;
using widgets::EnTetePage;
using widgets::EtiquetteElidee;

// Lays out the kit's frame widgets for real and checks their geometry, tooltips, style sheets and,
// for the elided label, the painted pixels. This text is far too wide for the narrow sizes used,
// so it forces a cut wherever it appears. Widths are measured with each widget's own font through
// avance, which keeps the limits right whatever font the machine supplies. Layout tests show their
// window and run the event loop before reading a geometry, because Qt applies pending layouts
// there.
const QString LONG = QStringLiteral("Élèves de la classe de seconde générale, année 2025-2026, tous établissements");

// The width the text takes on one line in the widget's current font, with no margin added.
int avance(const QWidget& w, const QString& texte) { return w.fontMetrics().horizontalAdvance(texte); }

TEST(EtiquetteElidee, coupee_elle_porte_tout_son_texte_en_bulle_sinon_aucune) {
    EtiquetteElidee etiquette(LONG);
    etiquette.show();  // a hidden widget gets its resize events only once shown
    etiquette.resize(80, 20);
    EXPECT_TRUE(etiquette.coupe());
    EXPECT_EQ(etiquette.toolTip(), LONG);
    EXPECT_EQ(etiquette.text(), LONG);
    // The label may shrink down to its ellipsis alone, so a long text never imposes its width on a
    // layout.
    EXPECT_EQ(etiquette.minimumSizeHint().width(), avance(etiquette, QStringLiteral("…")));
    // Painted cut, on one line: the start of the text then "…", drawn like the elided text.
    QImage vue(etiquette.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; both pictures start transparent so that only the text
    // can differ.
    vue.fill(Qt::transparent);
    // DrawChildren without the window background leaves the ground transparent, as in the expected
    // picture.
    etiquette.render(&vue, QPoint(), QRegion(), QWidget::DrawChildren);
    QImage attendue(etiquette.size(), QImage::Format_ARGB32_Premultiplied);
    attendue.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // comparison.
        QPainter p(&attendue);
        p.setFont(etiquette.font());
        p.setPen(etiquette.palette().color(etiquette.foregroundRole()));
        // Same rectangle, alignment and colour as the label: a shift of one pixel would make the
        // pictures differ.
        p.drawText(etiquette.contentsRect(), static_cast<int>(etiquette.alignment()) | Qt::TextSingleLine,
                   etiquette.fontMetrics().elidedText(LONG, Qt::ElideRight, etiquette.contentsRect().width()));
    }
    EXPECT_EQ(vue, attendue);

    etiquette.resize(avance(etiquette, LONG) + 40, 20);
    EXPECT_FALSE(etiquette.coupe());
    EXPECT_TRUE(etiquette.toolTip().isEmpty());

    etiquette.resize(80, 20);
    // Makes sure the tooltip is back first; without it, the check after setText would pass for
    // nothing.
    ASSERT_FALSE(etiquette.toolTip().isEmpty());
    etiquette.setText(QStringLiteral("Court"));  // fits: the tooltip goes at once
    EXPECT_TRUE(etiquette.toolTip().isEmpty());

    // Exactly as wide as its contents: whole, without a tooltip.
    etiquette.setText(LONG);
    etiquette.resize(avance(etiquette, LONG), 20);
    EXPECT_FALSE(etiquette.coupe());
    EXPECT_TRUE(etiquette.toolTip().isEmpty());
    // One pixel less than the text is enough to cut it, so the limit is exactly the text's width.
    etiquette.resize(avance(etiquette, LONG) - 1, 20);
    EXPECT_TRUE(etiquette.coupe());
}

TEST(EnTete, titre_sous_titre_cache_tant_qu_il_est_vide) {
    EnTetePage tete(QStringLiteral("Élèves"));
    EXPECT_EQ(tete.objectName(), QStringLiteral("EnTetePage"));
    EXPECT_EQ(tete.titre->objectName(), QStringLiteral("TitrePage"));
    EXPECT_EQ(tete.sous_titre->objectName(), QStringLiteral("SousTitre"));
    // isHidden() tells the label's own state. The header itself is never shown here, so
    // isVisible() would be false in both cases.
    EXPECT_TRUE(tete.sous_titre->isHidden());
    tete.preciser(QStringLiteral("6e A · 2025-2026"));
    EXPECT_FALSE(tete.sous_titre->isHidden());
    EXPECT_EQ(tete.sous_titre->text(), QStringLiteral("6e A · 2025-2026"));
    // Setting an empty subtitle hides the label again, so the header can go back and forth.
    tete.preciser(QString());
    EXPECT_TRUE(tete.sous_titre->isHidden());
    // A subtitle given at construction needs no call to preciser.
    EnTetePage avec(QStringLiteral("Élèves"), QStringLiteral("Tous"));
    EXPECT_FALSE(avec.sous_titre->isHidden());
}

TEST(EnTete, haute_de_68_elle_n_elargit_jamais_la_fenetre) {
    QWidget fenetre;
    auto* disposition = new QVBoxLayout(&fenetre);
    auto* tete = new EnTetePage(LONG, LONG + LONG);
    disposition->addWidget(tete);
    fenetre.resize(300, 200);
    fenetre.show();
    QApplication::processEvents();
    EXPECT_EQ(tete->height(), EnTetePage::HAUTEUR);
    // Ignored makes the layout disregard the width the header would like, which here is that of a
    // very long title and a subtitle twice as long.
    EXPECT_EQ(tete->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    // Half the width the window was given: the long texts do not reach its minimum size.
    EXPECT_LT(fenetre.minimumSizeHint().width(), 150);
    EXPECT_TRUE(tete->titre->coupe());
    EXPECT_EQ(tete->titre->toolTip(), LONG);
}

TEST(EnTete, a_1024_pixels_le_titre_et_les_selecteurs_se_partagent_la_place_sans_se_chevaucher) {
    // The header beside the rail and the open panel at 1024 pixels, with the school and year
    // selectors and two actions: the title once shrank to a lone "…", and with wider actions the
    // year selector was drawn over the school one.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    // The cast fails if the test program runs with a plain QCoreApplication, which cannot show
    // widgets.
    ASSERT_NE(application, nullptr);
    const soutien::ThemePose clair(QStringLiteral("clair"));
    // The second wording is much longer than the first and leaves the title and selectors less
    // room.
    for (const QString& action : {QStringLiteral("Vue d'ensemble"), QStringLiteral("Enregistrer le versement…")}) {
        SCOPED_TRACE(action.toStdString());
        QWidget fenetre;
        auto* disposition = new QVBoxLayout(&fenetre);
        disposition->setContentsMargins(0, 0, 0, 0);
        auto* tete = new EnTetePage(QStringLiteral("Encaissements"), QStringLiteral("703 lignes"));
        disposition->addWidget(tete);
        auto* annee = new selecteur::Selecteur(tete, QStringLiteral("Année…"));
        annee->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The first number is the width wanted, the second the floor under pressure: the school
        // selector, given 260 and 150, is held to at least 150 here and to 260 in the wide window
        // below.
        annee->largeurs(150, 110);
        annee->addItems({QStringLiteral("2026-2027"), QStringLiteral("2025-2026")});
        auto* ecole = new selecteur::Selecteur(tete, QStringLiteral("École…"));
        ecole->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        ecole->largeurs(260, 150);
        ecole->setMaximumWidth(460);
        ecole->addItems({QStringLiteral("Tout mon périmètre"), QStringLiteral("Les Baobabs — Hamdallaye"),
                         QStringLiteral("Les Baobabs — Kalaban Coura")});
        // Tools go in from right to left: the year is placed first, then the school lands on its
        // left.
        tete->outil(annee);
        tete->outil(ecole);
        QPushButton* nouveau = tete->action(QStringLiteral("Nouveau"), QStringLiteral("principal"));
        QPushButton* autre = tete->action(action, QStringLiteral("discret"));
        // What remains of 1024 pixels after 56 and 230 are taken away: 738.
        fenetre.resize(1024 - 56 - 230, 120);
        fenetre.show();
        // Handling one layout request can post another, so a single pass might read sizes that
        // have not settled.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();

        // The expected order on screen, from left to right; the loop below compares each widget
        // with its right-hand neighbour.
        const QList<QWidget*> rangee = {tete->titre, ecole, annee, nouveau, autre};
        for (int i = 0; i + 1 < rangee.size(); ++i) {
            // right() is the last pixel inside the rectangle, left + width - 1, so two widgets
            // that just touch pass.
            EXPECT_LE(rangee[i]->geometry().right(), rangee[i + 1]->geometry().left()) << i;
            EXPECT_GE(rangee[i + 1]->width(), rangee[i + 1]->minimumSizeHint().width()) << i + 1;
        }
        // The title keeps at least 96 pixels, or its whole text when that is narrower.
        EXPECT_GE(tete->titre->width(), std::min(96, avance(*tete->titre, tete->titre->text())));
        EXPECT_GE(ecole->width(), 150);
        EXPECT_LE(autre->geometry().right(), tete->width());
        EXPECT_FALSE(tete->sous_titre->coupe());
    }
    // Room enough: the selectors take the widths they ask for.
    QWidget large;
    auto* disposition = new QVBoxLayout(&large);
    auto* tete = new EnTetePage(QStringLiteral("Encaissements"));
    disposition->addWidget(tete);
    auto* ecole = new selecteur::Selecteur(tete);
    ecole->largeurs(260, 150);
    ecole->addItem(QStringLiteral("Tout"));
    tete->outil(ecole);
    // With a single tool and no action, 1280 pixels leave the selector room for its full 260.
    large.resize(1280, 120);
    large.show();
    QApplication::processEvents();
    EXPECT_GE(ecole->width(), 260);
}

TEST(EnTete, un_choix_de_classe_montre_tout_son_texte_tant_que_sa_rangee_a_de_la_place) {
    // The roll call's row: "Classe", the selector, "Jour", a stretch, two buttons. Sized to twelve
    // characters, the class once read "1re année A · Les Ba" with a third of the row empty.
    QWidget fenetre;
    auto* rangee = new QHBoxLayout(&fenetre);
    auto* choix = new selecteur::Selecteur(&fenetre, QStringLiteral("Classe…"));
    choix->au_contenu(12);
    choix->addItem(QStringLiteral("1re année A · Les Baobabs — Hamdallaye"));
    rangee->addWidget(choix);
    // The stretch takes the space left over, so the selector gets its width from its own hint and
    // not from being spread over the row.
    rangee->addStretch(1);
    rangee->addWidget(new QPushButton(QStringLiteral("Clôturer l'appel"), &fenetre));
    fenetre.resize(520, 60);
    fenetre.show();
    QApplication::processEvents();
    EXPECT_GE(choix->width(), choix->fontMetrics().horizontalAdvance(choix->currentText()));
    EXPECT_GE(choix->width(), choix->sizeHint().width());
    // No room: it narrows to its twelve characters, no further.
    const int court = choix->minimumSizeHint().width();
    EXPECT_LT(court, choix->sizeHint().width());
    // The 200 pixels beyond the floor go to the button, margins and spacing, which leaves the
    // selector less than its hint.
    fenetre.resize(court + 200, 60);
    QApplication::processEvents();
    EXPECT_GE(choix->width(), court);
    EXPECT_LT(choix->width(), choix->sizeHint().width());
}

TEST(EnTete, outils_a_gauche_des_precedents_puis_les_actions_dans_l_ordre) {
    EnTetePage tete(QStringLiteral("Élèves"));
    // Added before the tools on purpose: the tools must still end up on its left.
    QPushButton* exporter = tete.action(QStringLiteral("Exporter"));
    auto* annee = new QWidget;
    auto* ecole = new QWidget;
    tete.outil(annee);
    tete.outil(ecole);
    QPushButton* nouveau =
        tete.action(QStringLiteral("Nouvel élève"), QStringLiteral("principal"), QStringLiteral("nouveau"));
    // After these calls the row reads title block, school, year, Exporter, Nouvel élève: the last
    // tool added is leftmost, while actions keep the order of their calls.
    QHBoxLayout* rangee = tete.rangee();
    ASSERT_EQ(rangee->count(), 5);
    // The title block is a nested layout, not a widget, and it alone is checked for the stretch
    // that pushes the rest to the right.
    EXPECT_NE(rangee->itemAt(0)->layout(), nullptr);
    EXPECT_EQ(rangee->stretch(0), 1);
    EXPECT_EQ(rangee->itemAt(1)->widget(), ecole);
    EXPECT_EQ(rangee->itemAt(2)->widget(), annee);
    EXPECT_EQ(rangee->itemAt(3)->widget(), exporter);
    EXPECT_EQ(rangee->itemAt(4)->widget(), nouveau);
    // A widget created without a parent starts hidden, so placing it in the header has to make it
    // appear.
    EXPECT_FALSE(ecole->isHidden());

    // An absent property is invalid, which is not the same as one set to an empty string; a plain
    // action sets neither.
    EXPECT_FALSE(exporter->property("role").isValid());
    EXPECT_FALSE(exporter->property("commande").isValid());
    EXPECT_TRUE(exporter->toolTip().isEmpty());
    EXPECT_EQ(nouveau->property("role").toString(), QStringLiteral("principal"));
    EXPECT_EQ(nouveau->property("commande").toString(), QStringLiteral("nouveau"));
    // The command name "nouveau" is turned into its key for the tooltip; a button without a
    // command has no tooltip at all.
    EXPECT_EQ(nouveau->toolTip(), QStringLiteral("Nouvel élève — Ctrl+N"));

    // A key sequence that is not a command is shown as it reads.
    QPushButton* synchro =
        tete.action(QStringLiteral("Synchroniser"), QString(), QStringLiteral("Ctrl+Shift+S"), QIcon(QPixmap(8, 8)));
    // Shift is shown as "Maj", the name on a French keyboard.
    EXPECT_EQ(synchro->toolTip(), QStringLiteral("Synchroniser — Ctrl+Maj+S"));
    EXPECT_EQ(synchro->iconSize(), QSize(15, 15));
    EXPECT_TRUE(exporter->icon().isNull());

    // A tool placed in another header leaves this one.
    EnTetePage autre(QStringLiteral("Classes"));
    // A widget has one parent at a time, so placing it elsewhere must also take its item out of
    // the first row.
    autre.outil(annee);
    EXPECT_EQ(rangee->indexOf(annee), -1);
    EXPECT_EQ(autre.rangee()->indexOf(annee), 1);
    EXPECT_EQ(annee->parentWidget(), &autre);
}

TEST(Bandeau, construit_sans_rien_il_est_cache_et_muet) {
    // Declared before the banner so that it is destroyed after it; in the other order, the host
    // would try to delete a child that lives on the stack.
    QWidget hote;
    Bandeau bandeau(QString(), QStringLiteral("alerte"), QString(), &hote);
    EXPECT_TRUE(bandeau.isHidden());
    // With no action wording, the button stays hidden too.
    EXPECT_TRUE(bandeau.bouton()->isHidden());
    EXPECT_TRUE(bandeau.texte().isEmpty());
    EXPECT_EQ(bandeau.height(), Bandeau::HAUTEUR);
    EXPECT_EQ(bandeau.layout()->contentsMargins(), QMargins(20, 0, 20, 0));
    EXPECT_EQ(bandeau.bouton()->property("role").toString(), QStringLiteral("discret"));
}

TEST(Bandeau, les_couleurs_ne_changent_qu_avec_le_nom_du_ton) {
    const theme::Theme& t = theme::Theme::actuel();
    QWidget hote;
    Bandeau bandeau(QString(), QString(), QStringLiteral("Fermer"), &hote);
    // Built with an empty tone: no colour yet.
    EXPECT_TRUE(bandeau.styleSheet().isEmpty());
    EXPECT_TRUE(bandeau.bouton()->styleSheet().isEmpty());
    // The message keeps this base sheet from the start; a tone only appends its colour to it.
    EXPECT_EQ(bandeau.message()->styleSheet(), QStringLiteral("background: transparent; font-size: 12px;"));
    EXPECT_TRUE(bandeau.ton.isEmpty());

    // The first real tone sets three sheets at once: the frame's, the message's and the button's.
    bandeau.poser(QStringLiteral("Connexion perdue."), QStringLiteral("erreur"));
    EXPECT_EQ(bandeau.styleSheet(), QStringLiteral("QFrame { background: ") + t.erreur_fond +
                                        QStringLiteral("; border: none; border-bottom: 1px solid ") + t.bord +
                                        QStringLiteral("; }"));
    EXPECT_EQ(bandeau.message()->styleSheet(),
              QStringLiteral("background: transparent; font-size: 12px; color: ") + t.erreur + QLatin1Char(';'));
    EXPECT_EQ(bandeau.bouton()->styleSheet(),
              QStringLiteral("color: ") + t.erreur + QStringLiteral("; background: transparent; border: none;"));
    EXPECT_FALSE(bandeau.isHidden());

    // Same tone: the text changes, no sheet is touched.
    bandeau.setStyleSheet(QStringLiteral("/* intouché */"));
    bandeau.poser(QStringLiteral("Toujours perdue."), QStringLiteral("erreur"));
    EXPECT_EQ(bandeau.styleSheet(), QStringLiteral("/* intouché */"));
    EXPECT_EQ(bandeau.texte(), QStringLiteral("Toujours perdue."));

    // An empty text hides; a text of the same tone shows again, sheets untouched.
    bandeau.poser(QString(), QStringLiteral("erreur"));
    EXPECT_TRUE(bandeau.isHidden());
    EXPECT_TRUE(bandeau.texte().isEmpty());
    // Hiding did not forget the tone, so coming back with the same one needs no new sheet.
    bandeau.poser(QStringLiteral("De retour."), QStringLiteral("erreur"));
    EXPECT_FALSE(bandeau.isHidden());
    EXPECT_EQ(bandeau.styleSheet(), QStringLiteral("/* intouché */"));

    // "info" is drawn as "accent" but stored as given; "accent" next sets the sheets again.
    bandeau.poser(QStringLiteral("Nouvelle version."), QStringLiteral("info"));
    EXPECT_EQ(bandeau.ton, QStringLiteral("info"));
    EXPECT_TRUE(bandeau.styleSheet().contains(t.accent_fond));
    EXPECT_TRUE(bandeau.message()->styleSheet().endsWith(t.accent_doux + QLatin1Char(';')));
    // Both tones give the same colours, so without the marker the next check could not tell a
    // rewritten sheet from the old one.
    bandeau.setStyleSheet(QStringLiteral("/* intouché */"));
    bandeau.poser(QStringLiteral("Nouvelle version."), QStringLiteral("accent"));
    EXPECT_TRUE(bandeau.styleSheet().contains(t.accent_fond));

    // A name the banner does not know gets the same neutral background and faint text as "neutre".
    for (const QString& ton : {QStringLiteral("neutre"), QStringLiteral("inconnu")}) {
        bandeau.poser(QStringLiteral("x"), ton);
        EXPECT_TRUE(bandeau.styleSheet().contains(QStringLiteral("background: ") + t.fond_3)) << ton.toStdString();
        EXPECT_TRUE(bandeau.message()->styleSheet().endsWith(t.texte_faible + QLatin1Char(';')));
    }
}

TEST(Bandeau, un_long_message_est_coupe_et_l_action_declenche_une_fois_par_clic) {
    QWidget hote;
    auto* disposition = new QVBoxLayout(&hote);
    // Created without a parent: the layout hands it to the host, which then deletes it.
    auto* bandeau = new Bandeau(LONG, QStringLiteral("alerte"), QStringLiteral("Revenir à l'année ouverte"));
    disposition->addWidget(bandeau);
    hote.resize(260, 100);
    hote.show();
    QApplication::processEvents();
    EXPECT_TRUE(bandeau->isVisible());
    EXPECT_TRUE(bandeau->message()->coupe());
    EXPECT_EQ(bandeau->message()->toolTip(), LONG);
    EXPECT_EQ(bandeau->texte(), LONG);
    // A long message and its button still let the window become narrower than it is now.
    EXPECT_LT(hote.minimumSizeHint().width(), 260);
    int declenchements = 0;
    // The counter is incremented by reference, so two clicks must give exactly 2; a signal
    // connected or emitted twice would show here.
    QObject::connect(bandeau, &Bandeau::declenche, [&] { ++declenchements; });
    EXPECT_TRUE(bandeau->bouton()->isVisible());
    soutien::cliquer(bandeau->bouton());
    soutien::cliquer(bandeau->bouton());
    EXPECT_EQ(declenchements, 2);
    EXPECT_EQ(bandeau->height(), Bandeau::HAUTEUR);
}

TEST(ChampLu, la_valeur_se_lit_se_selectionne_et_ne_se_change_pas) {
    const theme::Theme& t = theme::Theme::actuel();
    // The last argument, true, selects the font family used for figures; the field below leaves it
    // out and its sheet names no family.
    widgets::ChampLu version(QStringLiteral("Version du programme"), QStringLiteral("1.4.0"), true);
    // Only the start is compared, as the frame's part of the sheet is checked in full on the next
    // field.
    EXPECT_TRUE(version.valeur->styleSheet().startsWith(QStringLiteral("font-family: ") +
                                                        theme::familles(t.police_chiffre).join(QStringLiteral(", ")) +
                                                        QStringLiteral("; font-size: 13px; color: ") + t.texte_tenu));
    // A value that looks like HTML, to prove that it is displayed letter for letter.
    widgets::ChampLu adresse(QStringLiteral("Établissement"), QStringLiteral("<b>gras</b>"));
    EXPECT_EQ(adresse.valeur->styleSheet(),
              QStringLiteral("font-size: 13px; color: ") + t.texte_tenu + QStringLiteral("; background: ") + t.fond +
                  QStringLiteral("; border: 1px solid ") + t.bord_faible + QStringLiteral("; border-radius: ") +
                  QString::number(t.rayon) + QStringLiteral("px; padding: 0 12px;"));
    // Left to detect the format, a QLabel would treat this value as rich text and show the word in
    // bold without its tags.
    EXPECT_EQ(adresse.valeur->textFormat(), Qt::PlainText);
    // Mouse selection is the only interaction allowed, so the value can be copied but not edited.
    EXPECT_EQ(adresse.valeur->textInteractionFlags(), Qt::TextSelectableByMouse);
    EXPECT_EQ(adresse.valeur->height(), 38);
    EXPECT_EQ(adresse.marque->text(), QStringLiteral("lecture seule"));
    EXPECT_EQ(adresse.marque->objectName(), QStringLiteral("Raccourci"));
    // Sent straight to the label, so the check does not depend on which widget has the focus.
    QKeyEvent touche(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(adresse.valeur, &touche);
    EXPECT_EQ(adresse.valeur->text(), QStringLiteral("<b>gras</b>"));
}

}  // namespace
