// CTest label: fiche_eleve
// The pupil's record under rights that do not open the pupils list: no right at all, the head's
// right alone, and the salaried teacher before a pupil of none of his classes. No list leads a
// person there, so the record is built and read as its opener would build and read it; what it
// offers then is what is checked.
#include "fiche_eleve_banc.h"

#include <gtest/gtest.h>

using essai_fiche::actions_visibles;
using essai_fiche::Banc;

namespace {

TEST(FicheEleveDroits, SousDesDroitsSansLaListeLaFicheNOffreQueCeQuIlsPermettent) {
    Banc banc;
    const Json awa = banc.eleve_inscrit();
    banc.refleter(awa);
    const QString D = QStringLiteral("Délivrer…"), B = QStringLiteral("Bulletin");
    struct Cas {
        QSet<QString> droits;
        QStringList actions;
    };
    for (const Cas& cas : {Cas{{}, {}}, Cas{{QStringLiteral("direction")}, {D, B}}}) {
        auto f = banc.fiche(awa, cas.droits);
        // Before any load nothing can be issued nor taken.
        EXPECT_FALSE(actions_visibles(*f).contains(QStringLiteral("Encaisser")));
        EXPECT_FALSE(actions_visibles(*f).contains(D));
        // No list opens the record under these rights: it is read as its opener reads it.
        f->charger();
        EXPECT_EQ(actions_visibles(*f), cas.actions) << cas.actions.join(QLatin1Char(',')).toStdString();
        for (QPushButton* b : {f->bouton_fermer, f->bouton_carte}) EXPECT_FALSE(b->isHidden());
    }
}

// The salaried teacher reads only the records of the pupils he teaches: for a pupil enrolled in
// no class, the refusal over the mirror's record, with nothing his rights would allow of it.
TEST(FicheEleveDroits, LEnseignantSalarieNeLitPasLaFicheDUnEleveQuIlNEnseignePas) {
    Banc banc;
    const Json sans_classe = banc.creer_eleve(banc.classe_ouverte(), "Issa", "Coulibaly", "M", "2013-03-02", false);
    banc.refleter(sans_classe);
    api::client::ClientApi role = banc.role(QString::fromUtf8(MIREVO_DEMO_SALARIE_IDENTIFIANT));
    auto r = banc.fiche(sans_classe, QSet<QString>{QStringLiteral("enseignement")}, nullptr, &role);
    // None of his lists shows this pupil: the record is read as its opener reads it.
    r->charger();
    EXPECT_TRUE(actions_visibles(*r).isEmpty());
    const QString bandeau = r->bandeau->isHidden() ? QString() : r->bandeau->texte();
    EXPECT_TRUE(bandeau.startsWith(QStringLiteral("403: "))) << bandeau.toStdString();
    EXPECT_EQ(r->fiche["echeancier"], nullptr);
}

}  // namespace
