// CTest label: grande_ecole_vues
// A school of 20,000 pupils on the pupils' list: what the list shows, searched, sorted, filtered
// by a column and exported, row after row as a person reads it through the view, against the
// rows the test derives itself from the pupils it wrote; and a list left for other screens lets
// its rows go, then shows the same rows when it is opened again.
#include "ouvert.h"

#include "soutien/clavier_souris.h"
#include "stockage/miroir.h"
#include "ui/kit/export.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>

#include <algorithm>
#include <functional>
#include <set>

using essai_ressource::BancOuvert;

namespace {

constexpr int ELEVES = 20000;

// The first names, one of them accented: a search typed without its accent still finds it.
const std::vector<std::string> PRENOMS = {"Awa", "Moussa", "Fatou", "Aïcha", "Ibrahim", "Koffi", "Mariam"};
// The classes, by identifier, and what their label reads.
const std::vector<std::pair<std::string, std::string>> CLASSES = {{"c1", "6e A"}, {"c2", "5e B"}, {"c3", "4e C"}};

// One pupil as the test wrote it.
struct Eleve {
    std::string id, prenom, nom, matricule, classe, etat;
    QString nom_complet() const { return QString::fromStdString(prenom + " " + nom); }
    QString classe_nom() const {
        for (const auto& [id_, libelle] : CLASSES)
            if (id_ == classe) return QString::fromStdString(libelle);
        return {};
    }
};

// The pupils: their names are not in the order of their identifiers, nor of their insertion.
std::vector<Eleve> les_eleves() {
    std::vector<Eleve> eleves;
    for (int i = 0; i < ELEVES; ++i) {
        const int rang = static_cast<int>((static_cast<long long>(i) * 7919) % ELEVES);
        const std::string n = QString::number(rang).rightJustified(5, QLatin1Char('0')).toStdString();
        eleves.push_back({"e" + QString::number(i).rightJustified(5, QLatin1Char('0')).toStdString(),
                          PRENOMS[static_cast<size_t>(i) % PRENOMS.size()], "Nom" + n, "M-" + n,
                          CLASSES[static_cast<size_t>(i / 7) % CLASSES.size()].first, i % 11 == 0 ? "Radié" : "Actif"});
    }
    return eleves;
}

void ecrire(BancOuvert& banc, const std::vector<Eleve>& eleves) {
    std::vector<Json> classes;
    for (const auto& [id, nom] : CLASSES) classes.push_back(Json{{"id", id}, {"nom", nom}, {"ecole", "E1"}});
    banc.poser(QStringLiteral("classes"), classes);
    std::vector<Json> lignes;
    lignes.reserve(eleves.size());
    for (const Eleve& e : eleves)
        lignes.push_back(Json{{"id", e.id},
                              {"prenom", e.prenom},
                              {"nom", e.nom},
                              {"nom_complet", e.prenom + " " + e.nom},
                              {"matricule", e.matricule},
                              {"classe", e.classe},
                              {"etat_libelle", e.etat},
                              {"ecole", "E1"}});
    banc.poser(QStringLiteral("eleves"), lignes);
}

using essai_ressource::colonne_de;
using essai_ressource::matricules_montres;

QStringList matricules(const std::vector<const Eleve*>& eleves) {
    QStringList sortie;
    for (const Eleve* e : eleves) sortie << QString::fromStdString(e->matricule);
    return sortie;
}

// Lower case without accents, as a person expects a search to read the names.
QString replie(const QString& texte) {
    QString d = texte.normalized(QString::NormalizationForm_D).toLower();
    QString sortie;
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) sortie += c;
    return sortie;
}

// The records of a CSV the export wrote, each cut at ";" (no cell of these rows is quoted).
QList<QStringList> csv(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray octets = f.readAll();
    if (octets.startsWith("\xEF\xBB\xBF")) octets.remove(0, 3);
    QList<QStringList> lignes;
    for (const QString& l : QString::fromUtf8(octets).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lignes << l.split(QLatin1Char(';'));
    return lignes;
}

class ListeAuModele : public ::testing::Test {
protected:
    void SetUp() override {
        eleves = les_eleves();
        ecrire(banc, eleves);
        for (const Eleve& e : eleves) par_nom.push_back(&e);
        std::sort(par_nom.begin(), par_nom.end(), [](const Eleve* a, const Eleve* b) { return a->nom < b->nom; });
        e = banc.ouvrir(QStringLiteral("eleves"));
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(soutien::attendre([this] { return soutien::lignes_du_tableau(e->tableau) > 0; }, 30000));
    }

    BancOuvert banc;
    std::vector<Eleve> eleves;
    std::vector<const Eleve*> par_nom;  // the list's own order: by name
    ressource::EcranRessource* e = nullptr;
};

TEST_F(ListeAuModele, CherchéeTriéeFiltréeEtExportéeElleMontreLesLignesDesÉlèves) {
    const int montrees = miroir::MAX_LIGNES;
    // What the list shows unsearched: the first pupils by name, as many as it shows.
    const auto premieres = [&] {
        return std::vector<const Eleve*>(par_nom.begin(), par_nom.begin() + std::min<int>(montrees, ELEVES));
    };
    const auto trouvees = [&](const QString& recherche) {
        const QStringList mots = replie(recherche).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        std::vector<const Eleve*> sortie;
        for (const Eleve* x : par_nom) {
            const QString texte =
                replie(x->nom_complet() + QLatin1Char(' ') + QString::fromStdString(x->matricule) + QLatin1Char(' ') +
                       x->classe_nom() + QLatin1Char(' ') + QString::fromStdString(x->etat));
            if (std::all_of(mots.begin(), mots.end(), [&](const QString& m) { return texte.contains(m); }))
                sortie.push_back(x);
        }
        return sortie;
    };
    struct Cas {
        const char* quoi;
        QString recherche;
        // The sort asked from a column's filter: (key, descending); none keeps the list's own.
        std::optional<std::pair<QString, bool>> tri;
        // The class kept by the class column's filter; none keeps every class.
        std::optional<QString> classe;
        std::function<std::vector<const Eleve*>()> attendues;
        // What the export writes: every row kept, also beyond those shown.
        std::function<std::vector<const Eleve*>()> exportees = {};
    };
    const std::vector<Cas> cas = {
        {"sans recherche", QString(), std::nullopt, std::nullopt, premieres, [&] { return par_nom; }},
        {"un prénom sans son accent", QStringLiteral("aicha"), std::nullopt, std::nullopt,
         [&] { return trouvees(QStringLiteral("aïcha")); }},
        {"deux mots", QStringLiteral("Nom123 4e"), std::nullopt, std::nullopt,
         [&] { return trouvees(QStringLiteral("Nom123 4e")); }},
        {"filtré sur une classe", QStringLiteral("koffi"), std::nullopt, QStringLiteral("5e B"),
         [&] {
             std::vector<const Eleve*> l;
             for (const Eleve* x : trouvees(QStringLiteral("koffi")))
                 if (x->classe_nom() == QLatin1String("5e B")) l.push_back(x);
             return l;
         }},
        {"trié par matricule, de Z à A", QString(), std::pair{QStringLiteral("matricule"), true}, std::nullopt,
         [&] {
             std::vector<const Eleve*> l = premieres();
             std::stable_sort(l.begin(), l.end(),
                              [](const Eleve* a, const Eleve* b) { return a->matricule > b->matricule; });
             return l;
         }},
    };
    const int classe = colonne_de(*e, QStringLiteral("classe_nom"));
    const int etat = colonne_de(*e, QStringLiteral("etat_libelle"));
    const int nom = colonne_de(*e, QStringLiteral("nom_complet"));
    ASSERT_GE(nom, 0);
    const int matricule = colonne_de(*e, QStringLiteral("matricule"));
    ASSERT_GE(classe, 0);
    ASSERT_GE(etat, 0);
    ASSERT_GE(matricule, 0);
    QString reponse;
    modale::Guichet guichet;
    guichet.fichier_et_filtre_a_enregistrer = [&](QWidget*, const QString&, const QString&, const QString&) {
        return std::pair{reponse, export_::FILTRE_CSV};
    };
    modale::GuichetTemporaire g(guichet);
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        essai_ressource::chercher(*e, c.recherche);
        if (c.tri) {
            ASSERT_TRUE(essai_ressource::trier(*e, c.tri->first, c.tri->second));
        }
        if (c.classe) {
            filtre::FiltreColonne* popup = essai_ressource::ouvrir_le_filtre(*e, classe);
            ASSERT_NE(popup, nullptr);
            for (int i = 0; i < popup->liste->count(); ++i) {
                QListWidgetItem* item = popup->liste->item(i);
                const bool garder = item->text() == *c.classe;
                soutien::cliquer(popup->liste->viewport(), popup->liste->visualItemRect(item).center());
                if ((item->checkState() == Qt::Checked) != garder) QTest::keyClick(popup->liste, Qt::Key_Space);
            }
            ASSERT_TRUE(essai_ressource::cliquer_dans_le_filtre(popup, QStringLiteral("Appliquer")));
        }
        const std::vector<const Eleve*> attendues = c.attendues();
        ASSERT_FALSE(attendues.empty());
        const QStringList voulus = matricules(attendues).mid(0, montrees);
        // A search over a cut list is made again once every row was read beside the window.
        soutien::attendre([&] { return matricules_montres(*e) == voulus; }, 30000);
        const QStringList montres = matricules_montres(*e);
        ASSERT_EQ(montres.size(), static_cast<qsizetype>(std::min<size_t>(attendues.size(), montrees)));
        EXPECT_EQ(montres, voulus);
        // Each row reads as the pupil it shows: its name in the row's demi-bold, its class, its state.
        for (int r = 0; r < montres.size(); r += std::max<int>(1, static_cast<int>(montres.size()) / 97)) {
            const Eleve& x = *attendues[static_cast<size_t>(r)];
            const tableau::CelluleLue lue = soutien::cellule_lue(e->tableau, r, nom);
            EXPECT_EQ(lue.texte, x.nom_complet()) << r;
            EXPECT_TRUE(lue.fort) << r;
            EXPECT_EQ(soutien::texte_de_cellule(e->tableau, r, etat), QString::fromStdString(x.etat)) << r;
            EXPECT_EQ(soutien::texte_de_cellule(e->tableau, r, classe), x.classe_nom()) << r;
            EXPECT_TRUE(soutien::cellule_lue(e->tableau, r, matricule).alignement & Qt::AlignLeft) << r;
        }
        // The export writes every row the list keeps, in its order, beyond those it shows.
        if (!c.tri) {
            reponse = banc.dossier.fichier(QStringLiteral("export.csv"));
            QFile::remove(reponse);
            QTest::mouseClick(e->bouton_exporter, Qt::LeftButton);
            const QList<QStringList> lu = csv(reponse);
            const std::vector<const Eleve*> exportees = c.exportees ? c.exportees() : attendues;
            ASSERT_EQ(lu.size(), static_cast<qsizetype>(exportees.size()) + 1);
            const auto colonne_fichier = lu[0].indexOf(QStringLiteral("Matricule"));
            ASSERT_GE(colonne_fichier, 0);
            QStringList ecrits;
            for (qsizetype i = 1; i < lu.size(); ++i) ecrits << lu[i].value(colonne_fichier);
            EXPECT_EQ(ecrits, matricules(exportees));
        }
        if (c.classe) {
            ASSERT_NE(e->bouton_tout_voir, nullptr);
            soutien::cliquer(e->bouton_tout_voir);
        }
    }
}

TEST_F(ListeAuModele, QuittéeElleLaisseSesLignesEtLesRetrouveRouverte) {
    essai_ressource::chercher(*e, QStringLiteral("mariam"));
    const QStringList avant = matricules_montres(*e);
    ASSERT_FALSE(avant.isEmpty());
    // Other lists opened one after the other: the last ones left keep their rows...
    const QStringList autres = {QStringLiteral("classes"), QStringLiteral("matieres"), QStringLiteral("niveaux")};
    for (int i = 0; i < autres.size(); ++i) {
        ASSERT_NE(banc.ouvrir(autres[i]), nullptr) << autres[i].toStdString();
        if (i < ressource::EcranRessource::ECRANS_QUITTES_GARDES) {
            EXPECT_FALSE(e->lignes_laissees()) << i;
            EXPECT_EQ(matricules_montres(*e), avant) << i;
        }
    }
    // ... the older one has let its rows go: the view holds none.
    EXPECT_TRUE(e->lignes_laissees());
    EXPECT_EQ(soutien::lignes_du_tableau(e->tableau), 0);
    EXPECT_TRUE(e->lignes.empty());
    EXPECT_TRUE(e->toutes.empty());
    // Opened again, it reads them again from the mirror: the same rows for the same search.
    ASSERT_EQ(banc.ouvrir(QStringLiteral("eleves")), e);
    ASSERT_TRUE(soutien::attendre([this] { return soutien::lignes_du_tableau(e->tableau) > 0; }, 30000));
    EXPECT_FALSE(e->lignes_laissees());
    EXPECT_EQ(e->recherche->text(), QStringLiteral("mariam"));
    EXPECT_EQ(matricules_montres(*e), avant);
}

}  // namespace
