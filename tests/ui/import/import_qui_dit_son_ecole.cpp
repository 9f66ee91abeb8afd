// CTest label: ecrans_usage
// The import page of the pupils' list, against the demo instance, for each school of the head's
// account: it names the school and the year it imports into, and a line whose class belongs to the
// other school that year says so, naming both schools, rather than calling the class unknown; a
// class of the school itself passes the check.
#include "soutien/poste_demo.h"
#include "ui/import/ecole.h"

#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "stockage/miroir.h"
#include "synchro/synchro.h"
#include "ui/kit/modale.h"

#include <QDate>
#include <QTemporaryDir>

using namespace essai_import;

namespace {

const QStringList TIREES{u("ecoles"), u("annees-scolaires"), u("classes"), u("eleves"), u("inscriptions")};

struct EcoleVue {
    QString id;
    QString nom;
    QString annee;        // its open year
    QString libelle;      // that year's label
    QStringList classes;  // its classes that year
};

EcoleVue ecole_de(miroir::Miroir& m, const QString& id, const QString& nom) {
    EcoleVue e{id, nom, {}, {}, {}};
    for (const Json& a : m.lister(u("annees-scolaires"), id))
        if (valeurs::champ(a, "est_active") == Json(true)) {
            e.annee = valeurs::texte_de(a, "id");
            e.libelle = valeurs::texte_de(a, "libelle");
        }
    for (const Json& c : m.lister(u("classes"), id))
        if (valeurs::texte_de(c, "annee_scolaire") == e.annee) e.classes << valeurs::texte_de(c, "nom");
    return e;
}

// Every text of the page's table of lines.
QString textes_des_lignes(const QTableWidget* t) {
    QStringList textes;
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c)
            if (t->item(r, c)) textes << t->item(r, c)->text() + QLatin1Char(' ') + t->item(r, c)->toolTip();
    return textes.join(QLatin1Char('\n'));
}

}  // namespace

TEST(ImportQuiDitSonEcole, LaPageNommeSonEcoleEtSonAnneeEtVerifieLesClassesLa) {
    essai_ressource::PosteDemo poste({});
    ASSERT_GE(poste.compte.ecoles.size(), 2) << "le compte de démonstration voit deux écoles";
    const synchro::Rapport r = synchro::tirer(poste.client, *poste.banc.miroir, TIREES);
    ASSERT_FALSE(r.hors_ligne);
    for (int i = 0; i < 2; ++i) {
        const EcoleVue ici =
            ecole_de(*poste.banc.miroir, poste.compte.ecoles.value(i).id, poste.compte.ecoles.value(i).nom);
        const EcoleVue autre =
            ecole_de(*poste.banc.miroir, poste.compte.ecoles.value(1 - i).id, poste.compte.ecoles.value(1 - i).nom);
        SCOPED_TRACE(ici.nom.toStdString());
        ASSERT_FALSE(ici.classes.isEmpty());
        // A class of the other school that this one has no class of that name.
        QString etrangere;
        for (const QString& c : autre.classes)
            if (!ici.classes.contains(c) && etrangere.isEmpty()) etrangere = c;
        ASSERT_FALSE(etrangere.isEmpty());

        poste.client.ecole = ici.id;
        poste.bureau.reset();
        ressource::EcranRessource* eleves = poste.ouvrir(u("eleves"));
        ASSERT_NE(eleves, nullptr);
        eleves->file = &poste.file;
        ASSERT_TRUE(eleves->bouton_importer && eleves->bouton_importer->isVisible());
        QTest::mouseClick(eleves->bouton_importer, Qt::LeftButton);
        page_import::PageImport* page = nullptr;
        for (auto* p : poste.bureau->e->findChildren<page_import::PageImport*>())
            if (!p->est_finie()) page = p;
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->destination, nullptr);
        EXPECT_TRUE(page->destination->isVisible());
        EXPECT_TRUE(page->destination->text().contains(ici.nom)) << page->destination->text().toStdString();
        EXPECT_TRUE(page->destination->text().contains(ici.libelle)) << page->destination->text().toStdString();

        QTemporaryDir dossier;
        const QString chemin = dossier.filePath(u("eleves.xlsx"));
        QFile f(chemin);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(classeur({{u("Nom"), u("Prénom"), u("Sexe"), u("Date de naissance"), u("Classe")},
                          {u("Keïta"), u("Awa"), u("F"), QDate(2014, 3, 2), ici.classes.first()},
                          {u("Traoré"), u("Issa"), u("M"), QDate(2014, 4, 3), etrangere}}));
        f.close();
        modale::Guichet g;
        g.fichier_a_ouvrir = [chemin](QWidget*, const QString&, const QString&, const QString&) { return chemin; };
        {
            modale::GuichetTemporaire guichet(g);
            QTest::mouseClick(page->bouton_fichier, Qt::LeftButton);
        }
        ASSERT_TRUE(soutien::attendre([&] { return page->tableau->rowCount() == 2; }, 20000));
        const QString lignes = textes_des_lignes(page->tableau);
        EXPECT_TRUE(lignes.contains(u("« ") + etrangere + u(" » est une classe de ") + autre.nom))
            << lignes.toStdString();
        EXPECT_FALSE(lignes.contains(u("La classe « ") + etrangere + u(" » n'existe pas"))) << lignes.toStdString();
        EXPECT_FALSE(lignes.contains(u("La classe « ") + ici.classes.first())) << lignes.toStdString();
        QTest::keyClick(page, Qt::Key_Escape);
    }
}
