// CTest label: l_eleve_et_sa_famille_dans_le_groupe
// A family's record on the schools' smallest screen (1024 × 600) and at 1366 × 768, the menu
// column open beside it: the family of the demo whose record has the most figures (« Arriérés
// ‹année› », « Avoir » beside « Enfants », « Versé cette année » and « Reste à payer »), chosen
// from the server's records, opened from « Familles » by a double click after a fresh sign-in to
// a demo instance of the test's own. Each figure card shows its amount, the server's, whole:
// inside what the record's body shows and inside the window, each of its lines no wider than
// its label in its type; Escape goes back to the list.
#include "ui/ressource/inscriptions_banc.h"

#include "socle/valeurs.h"
#include "soutien/entier_a_l_ecran.h"
#include "soutien/espace_ouvert.h"
#include "soutien/lignes_de_l_instance.h"
#include "ui/fiche/fiche_decrite.h"
#include "ui/kit/widgets.h"

#include <QFontMetrics>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

using inscriptions_essai::attendre;
using inscriptions_essai::Poste;

struct Famille {
    QString id;
    QStringList valeurs;  // the amounts of its figures, in order
};

// The family whose record has the most figures, from the server's records.
Famille la_plus_chiffree(soutien::InstanceDemo& i) {
    Famille choisie;
    for (const Json& l : soutien::toutes_les_lignes(i, QStringLiteral("parents"))) {
        const QString id = valeurs::texte_de(l, "id");
        const Json fiche =
            i.appeler(QStringLiteral("GET"), QStringLiteral("/parents/") + id + QStringLiteral("/"), nullptr, i.jeton())
                .json;
        QStringList lues;
        for (const Json& onglet : valeurs::champ(fiche, "onglets"))
            for (const Json& bloc : valeurs::champ(onglet, "blocs"))
                if (valeurs::champ(bloc, "type") == "chiffres")
                    for (const Json& c : valeurs::champ(bloc, "chiffres")) lues << valeurs::texte_de(c, "valeur");
        if (lues.size() > choisie.valeurs.size()) choisie = Famille{id, lues};
    }
    return choisie;
}

// What is wrong with the figure cards of the record, empty when each amount reads whole.
QString montants_coupes(const fiche_decrite::FicheDecrite& fiche, const QStringList& attendus) {
    QStringList lus, fautes;
    for (widgets::CarteChiffre* c : fiche.findChildren<widgets::CarteChiffre*>()) {
        lus << c->valeur->text();
        if (!soutien::entier_a_l_ecran(c->valeur, c->valeur->contentsRect()))
            fautes << QStringLiteral("« ") + c->valeur->text() + QStringLiteral(" » hors de l'écran");
        QFont police = c->valeur->font();
        police.setPixelSize(c->taille());
        for (const QString& ligne : c->lignes_du_chiffre())
            if (QFontMetrics(police).horizontalAdvance(ligne) > c->valeur->contentsRect().width())
                fautes << QStringLiteral("« ") + ligne + QStringLiteral(" » plus large que son étiquette");
    }
    if (lus != attendus)
        fautes << QStringLiteral("lu [") + lus.join(QStringLiteral(" | ")) + QStringLiteral("] pour [") +
                      attendus.join(QStringLiteral(" | ")) + QLatin1Char(']');
    return fautes.join(QStringLiteral(" ; "));
}

TEST(FamilleAuPetitEcran, ChaqueMontantDeLaFicheSeLitEntier) {
    Poste p;
    espace::Espace& e = *p.e;
    const Famille famille = la_plus_chiffree(p.instance);
    // The case of the smallest screen: a fourth figure beside the first three.
    ASSERT_GE(famille.valeurs.size(), 4) << "no family of the demo has a fourth figure";
    for (const QSize taille : {QSize(1024, 600), QSize(1366, 768)}) {
        SCOPED_TRACE(std::to_string(taille.width()) + " × " + std::to_string(taille.height()));
        e.resize(taille);
        QApplication::processEvents();
        if (!e.volet->isVisible()) inscriptions_essai::cliquer(e.bouton_repli);
        ASSERT_TRUE(attendre([&] { return e.volet->isVisible() && e.size() == taille; }));
        ressource::EcranRessource* familles = inscriptions_essai::ouvrir_la_liste(e, QStringLiteral("Familles"));
        ASSERT_NE(familles, nullptr);
        ASSERT_TRUE(attendre([&] { return soutien::rang_de_la_ligne(*familles, famille.id) >= 0; }, 30000));
        auto* fiche = qobject_cast<fiche_decrite::FicheDecrite*>(soutien::ouvrir_la_ligne(e, *familles, famille.id));
        ASSERT_NE(fiche, nullptr);
        ASSERT_TRUE(e.volet->isVisible()) << "the menu column stays open beside the record";
        QString faute;
        EXPECT_TRUE(attendre(
            [&] {
                faute = montants_coupes(*fiche, famille.valeurs);
                return faute.isEmpty();
            },
            20000))
            << faute.toStdString() << " (fiche de " << fiche->width() << " pixels)";
        // Escape, where the keyboard is, gives the list back.
        inscriptions_essai::touche(e, Qt::Key_Escape);
        EXPECT_TRUE(attendre([&] { return e.ecran_courant() == familles; }));
    }
}

}  // namespace
