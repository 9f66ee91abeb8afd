// CTest label: rien_ne_se_perd
// The school field of a new row's form follows the schools the account writes for, against the
// demo instance: the front desk (`accueil`, both schools of the group, viewing its whole scope)
// opens « Nouvelle famille » from the parents' screen, the form shows the choice of its two
// schools; one taken, a first name and a surname typed, Ctrl+S saves, and the server holds the
// family in that school. Viewing one school, the form names it and asks for none.
#include "reglages.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_cadre.h"
#include "soutien/postes_des_commandes.h"
#include "stockage/attente.h"
#include "ui/cadre/espace.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

using formulaire::FormulaireRessource;
using parcours::attendre;

struct Accueil {
    essai_commandes::Demo demo{QStringLiteral(MIREVO_ACCUEIL_IDENTIFIANT), QStringLiteral(MIREVO_ROLES_MOT_DE_PASSE)};
    attente::FileDattente file{demo.dossier.chemin(), QStringLiteral("demo|") + demo.compte.identifiant};
    std::unique_ptr<espace::Espace> e;

    // `une_ecole`: the first school of the account viewed, else its whole scope.
    explicit Accueil(bool une_ecole = false) {
        demo.client->ecole = une_ecole ? demo.compte.ecoles.value(0).id : QString();
        espace::OptionsEspace options;
        options.dossier = demo.dossier.chemin();
        e = std::make_unique<espace::Espace>(demo.client.get(), &demo.capacites, &demo.marque, demo.cache.get(), &file,
                                             demo.miroir.get(), nullptr, options);
        e->resize(1366, 768);
        essai_commandes::montrer(*e);
    }
    ~Accueil() {
        e.reset();
        file.fermer();
    }

    // « Nouveau » clicked on the parents' screen: the form shown, or null.
    FormulaireRessource* nouvelle_famille() {
        if (!parcours::ouvrir_le_code(*e, QStringLiteral("r:parents"))) return nullptr;
        auto* ecran = qobject_cast<ressource::EcranRessource*>(e->pages->currentWidget());
        if (!ecran || !ecran->bouton_nouveau || !ecran->bouton_nouveau->isVisible()) return nullptr;
        ecran->file = &file;
        soutien::cliquer(ecran->bouton_nouveau);
        FormulaireRessource* f = nullptr;
        attendre([&] {
            for (FormulaireRessource* p : e->findChildren<FormulaireRessource*>())
                if (p->isVisible() && !p->est_finie()) f = p;
            return f != nullptr;
        });
        return f;
    }
};

void taper(FormulaireRessource& f, const char* cle, const QString& saisie) {
    auto* champ = qobject_cast<QLineEdit*>(f.widget(QString::fromLatin1(cle)));
    ASSERT_NE(champ, nullptr) << cle;
    soutien::taper(champ, saisie);
}

// The server's families of that surname.
std::vector<Json> familles_nommees(const QString& nom) {
    std::vector<Json> r;
    for (const Json& l : parcours::lignes_du_serveur(QStringLiteral("parents")))
        if (parcours::texte_de(l, "nom") == nom) r.push_back(l);
    return r;
}

// A family typed in the form (its first name and surname), saved by Ctrl+S: the server's rows of
// that surname once the form is done and the server holds one, empty (a failure said) otherwise.
std::vector<Json> enregistrer_la_famille(Accueil& a, QPointer<FormulaireRessource>& f, const QString& prenom,
                                         const QString& nom) {
    taper(*f, "prenom", prenom);
    taper(*f, "nom", nom);
    soutien::presser(*a.e, Qt::Key_S, Qt::ControlModifier);
    if (!attendre([&] { return !f || f->est_finie(); })) {
        ADD_FAILURE() << "the form never ended: " << (f ? f->bandeau->texte().toStdString() : std::string());
        return {};
    }
    std::vector<Json> sur_le_serveur;
    if (!attendre([&] {
            sur_le_serveur = familles_nommees(nom);
            return !sur_le_serveur.empty();
        }))
        ADD_FAILURE() << "no family « " << nom.toStdString() << " » on the server";
    return sur_le_serveur;
}

}  // namespace

TEST(FormulaireEcoleDuCompte, LAccueilChoisitSonEcoleEtEnregistreUneFamille) {
    Accueil a;
    ASSERT_GE(a.demo.compte.ecoles.size(), 2);
    QPointer<FormulaireRessource> f = a.nouvelle_famille();
    ASSERT_NE(f.data(), nullptr);
    EXPECT_EQ(f->titre->text(), QStringLiteral("Nouvelle famille"));
    ASSERT_NE(f->choix_ecole, nullptr) << "the account writes for two schools: the form asks which";
    EXPECT_TRUE(f->choix_ecole->isVisible());
    const api::enseignant::Ecole ecole = a.demo.compte.ecoles.value(1);
    const int rang = f->choix_ecole->findData(ecole.id);
    ASSERT_GT(rang, 0);
    EXPECT_EQ(f->choix_ecole->itemText(rang), ecole.nom);
    ASSERT_TRUE(parcours::choisir(f->choix_ecole, rang));
    const std::vector<Json> sur_le_serveur =
        enregistrer_la_famille(a, f, QStringLiteral("Mariam"), QStringLiteral("Sidibe"));
    ASSERT_EQ(sur_le_serveur.size(), 1u);
    EXPECT_EQ(parcours::texte_de(sur_le_serveur.front(), "ecole"), ecole.id);
    EXPECT_EQ(parcours::texte_de(sur_le_serveur.front(), "prenom"), QStringLiteral("Mariam"));
}

TEST(FormulaireEcoleDuCompte, UneEcoleRegardeeEstCelleDuFormulaire) {
    Accueil a(true);
    const QString ecole = a.demo.compte.ecoles.value(0).id;
    ASSERT_FALSE(ecole.isEmpty());
    ASSERT_EQ(a.e->client->ecole, ecole);
    QPointer<FormulaireRessource> f = a.nouvelle_famille();
    ASSERT_NE(f.data(), nullptr);
    EXPECT_EQ(f->choix_ecole, nullptr) << "the school viewed names the form's";
    const std::vector<Json> sur_le_serveur =
        enregistrer_la_famille(a, f, QStringLiteral("Oumou"), QStringLiteral("Diarra"));
    ASSERT_FALSE(sur_le_serveur.empty());
    EXPECT_EQ(parcours::texte_de(sur_le_serveur.front(), "ecole"), ecole);
}
