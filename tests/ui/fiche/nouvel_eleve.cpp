// CTest label: bureau_justes
// « Nouvel élève » through the window against the demo instance: a pupil created with his class
// is enrolled in that class's year by the same write, online and when the write was kept offline
// and replayed, so that the class's record and the unpaid list name him; his birth date starts
// empty and reads as typed, in each French form; a new enrolment takes the fees of the class
// chosen.
#include "soutien/banc_des_parcours.h"
#include "ui/ressource/inscriptions_banc.h"

#include "regles/series/series.h"
#include "ui/fiche/fiche_classe.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace inscriptions_essai;

QString texte(const Json& ligne, const char* cle) { return valeurs::texte_ou_vide(ligne, cle); }

// Types `saisie` in the field `cle` of the form after a click into it.
void taper(FormulaireRessource* f, const char* cle, const QString& saisie) {
    QWidget* w = f->widget(QString::fromLatin1(cle));
    ASSERT_NE(w, nullptr) << cle;
    if (auto* ligne = w->findChild<QLineEdit*>(); ligne && !qobject_cast<QLineEdit*>(w)) {
        cliquer(ligne);
    } else {
        cliquer(w);
    }
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), saisie);
    QApplication::processEvents();
}

// A new pupil of `classe` typed in the « Élèves » form, his birth date typed `naissance`, saved
// by Ctrl+S; the form's own checks of the birth field before anything is typed.
void creer(Poste& p, ressource::EcranRessource& ecran, const QString& ecole, const QString& classe, const QString& nom,
           const QString& naissance) {
    FormulaireRessource* f = nouveau_formulaire(*p.e, ecran);
    ASSERT_NE(f, nullptr);
    // The birth date starts empty: today is nobody's.
    EXPECT_TRUE(valeurs::vide(f->corps_du_formulaire()["date_naissance"]))
        << f->corps_du_formulaire()["date_naissance"].dump();
    if (f->choix_ecole) {
        ASSERT_TRUE(parcours::choisir(f->choix_ecole, f->choix_ecole->findData(ecole)));
    }
    taper(f, "prenom", QStringLiteral("Fanta"));
    taper(f, "nom", nom);
    auto* sexe = qobject_cast<QComboBox*>(f->widget(QStringLiteral("sexe")));
    ASSERT_NE(sexe, nullptr);
    ASSERT_TRUE(parcours::choisir_au_clavier(sexe, sexe->findData(QStringLiteral("F"))));
    taper(f, "date_naissance", naissance);
    auto* choix_classe = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("classe")));
    ASSERT_TRUE(parcours::choisir(choix_classe, rang_de(choix_classe, classe)));
    QPointer<FormulaireRessource> garde(f);
    touche(*p.e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
}

std::optional<Json> du_serveur_nomme(const Poste& p, const QString& nom) {
    for (const Json& e : p.du_serveur(QStringLiteral("eleves")))
        if (texte(e, "nom") == nom) return e;
    return std::nullopt;
}

// What the school's server holds of the new pupil: his birth date, his one enrolment of the
// class's year at the class's fees, and his debts in the unpaid list.
void verifier(Poste& p, const Json& classe, const QString& nom, const QDate& naissance) {
    SCOPED_TRACE(nom.toStdString());
    const std::optional<Json> eleve = du_serveur_nomme(p, nom);
    ASSERT_TRUE(eleve);
    EXPECT_EQ(texte(*eleve, "date_naissance"), naissance.toString(Qt::ISODate));
    std::vector<Json> siennes;
    for (const Json& i : p.du_serveur(QStringLiteral("inscriptions")))
        if (texte(i, "eleve") == texte(*eleve, "id")) siennes.push_back(i);
    ASSERT_EQ(siennes.size(), 1u);
    EXPECT_EQ(texte(siennes[0], "annee_scolaire"), texte(classe, "annee_scolaire"));
    EXPECT_EQ(texte(siennes[0], "classe"), texte(classe, "id"));
    EXPECT_EQ(texte(siennes[0], "statut"), QStringLiteral("validee"));
    EXPECT_EQ(valeurs::champ(siennes[0], "frais_inscription"), valeurs::champ(classe, "frais_inscription"));
    const auto impayes = p.instance.appeler(QStringLiteral("GET"), QStringLiteral("/impayes/?taille=1000&q=") + nom,
                                            nullptr, p.instance.jeton());
    ASSERT_EQ(impayes.statut, 200) << impayes.corps.toStdString();
    int dettes = 0;
    for (const Json& d : impayes.json.value("impayes", Json::array()))
        if (texte(d, "eleve_nom").contains(nom)) ++dettes;
    // What he owes late on the school's day: the registration fee from the day after his
    // enrolment, and each month of the year from his arrival's once its 10th has passed.
    const QDate jour = p.instance.horloge().toUTC().date();
    const QDate arrivee = QDate::fromString(texte(siennes[0], "date_inscription").left(10), Qt::ISODate);
    ASSERT_TRUE(arrivee.isValid()) << siennes[0].dump();
    QDate debut, fin;
    for (const Json& a : p.du_serveur(QStringLiteral("annees-scolaires")))
        if (texte(a, "id") == texte(classe, "annee_scolaire")) {
            debut = QDate::fromString(texte(a, "date_debut"), Qt::ISODate);
            fin = QDate::fromString(texte(a, "date_fin"), Qt::ISODate);
        }
    ASSERT_TRUE(debut.isValid() && fin.isValid());
    int en_retard = valeurs::entier_ou(valeurs::champ(classe, "frais_inscription"), 0) > 0 && arrivee < jour ? 1 : 0;
    for (QDate mois(debut.year(), debut.month(), 1); mois <= fin; mois = mois.addMonths(1))
        if (mois >= QDate(arrivee.year(), arrivee.month(), 1) && QDate(mois.year(), mois.month(), 10) < jour)
            ++en_retard;
    EXPECT_EQ(dettes, en_retard) << impayes.corps.left(400).toStdString();

    // The class's record, once the workstation caught up, lists him among its pupils.
    cliquer(p.e->bouton_synchro);
    ASSERT_TRUE(attendre([&] { return p.file->nombre() == 0 && !p.e->fil_synchro; }, 60000));
    const std::optional<Json> ici = p.miroir->lire(QStringLiteral("classes"), texte(classe, "id"));
    ASSERT_TRUE(ici);
    const Json fiche = fiche_classe::fiche_de_classe(p.miroir.get(), *ici);
    EXPECT_NE(json::qstring(json::compact(fiche["onglets"][0])).indexOf(QStringLiteral("Fanta ") + nom), -1)
        << fiche["onglets"][0].dump().substr(0, 300);
}

}  // namespace

TEST(NouvelEleve, CreeAvecSaClasseIlEstInscritEnLigneEtHorsLigne) {
    Poste p;
    miroir::Miroir& m = *p.miroir;
    // The first school's open year and one of its classes.
    QString ecole, annee;
    for (const Json& a : m.lister(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && ecole.isEmpty()) {
            ecole = texte(a, "ecole");
            annee = texte(a, "id");
        }
    Json classe;
    for (const Json& c : m.lister(QStringLiteral("classes"), ecole, Json(), QStringLiteral("nom")))
        if (texte(c, "annee_scolaire") == annee && valeurs::entier_ou(valeurs::champ(c, "tarif_mensuel"), 0) > 0) {
            classe = c;
            break;
        }
    ASSERT_TRUE(classe.is_object());
    ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QStringLiteral("Élèves"));
    ASSERT_NE(ecran, nullptr);

    // Online, and offline then replayed; each with a birth date typed another French way.
    creer(p, *ecran, ecole, texte(classe, "id"), QStringLiteral("Enligneessai"), QStringLiteral("12/03/2016"));
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(p.file->nombre(), 0);
    verifier(p, classe, QStringLiteral("Enligneessai"), QDate(2016, 3, 12));

    p.instance.arreter();
    creer(p, *ecran, ecole, texte(classe, "id"), QStringLiteral("Horslignessai"), QStringLiteral("5.11.2015"));
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(p.file->nombre(), 1);
    p.instance.redemarrer();
    cliquer(p.e->bouton_synchro);
    ASSERT_TRUE(attendre([&] { return p.file->nombre() == 0 && !p.e->fil_synchro; }, 60000))
        << p.e->barre->texte().toStdString();
    EXPECT_TRUE(p.file->rejets().empty());
    verifier(p, classe, QStringLiteral("Horslignessai"), QDate(2015, 11, 5));
}

// The birth date typed in each French form is the date kept in the form.
TEST(NouvelEleve, LaDateDeNaissanceSeLitCommeTapee) {
    Poste p;
    ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QStringLiteral("Élèves"));
    ASSERT_NE(ecran, nullptr);
    const std::pair<const char*, QDate> cas[] = {
        {"12/03/2016", QDate(2016, 3, 12)}, {"12/3/2016", QDate(2016, 3, 12)}, {"12.03.2016", QDate(2016, 3, 12)},
        {"2016-03-12", QDate(2016, 3, 12)}, {"1/9/2014", QDate(2014, 9, 1)},   {"31-12-2013", QDate(2013, 12, 31)},
        {"05112015", QDate(2015, 11, 5)},
    };
    for (const auto& [saisie, attendue] : cas) {
        SCOPED_TRACE(saisie);
        FormulaireRessource* f = nouveau_formulaire(*p.e, *ecran);
        ASSERT_NE(f, nullptr);
        EXPECT_TRUE(valeurs::vide(f->corps_du_formulaire()["date_naissance"]));
        taper(f, "date_naissance", QString::fromUtf8(saisie));
        // Tab leaves the field: the date stays as typed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(texte(f->corps_du_formulaire(), "date_naissance"), attendue.toString(Qt::ISODate));
        QPointer<FormulaireRessource> garde(f);
        cliquer(f->bouton_annuler);
        attendre([&] { return !garde || garde->est_finie(); });
    }
}

// A new enrolment takes the class's fees as soon as the class is chosen, and each later choice
// of class replaces the fees of the one before.
TEST(NouvelEleve, LInscriptionPrendLesFraisDeLaClasse) {
    Poste p;
    miroir::Miroir& m = *p.miroir;
    QString ecole, annee;
    for (const Json& a : m.lister(QStringLiteral("annees-scolaires")))
        if (valeurs::champ(a, "est_active") == true && ecole.isEmpty()) {
            ecole = texte(a, "ecole");
            annee = texte(a, "id");
        }
    // The year's first and last classes (of different levels), then the first again.
    std::vector<Json> de_l_annee;
    for (const Json& c : m.lister(QStringLiteral("classes"), ecole, Json(), QStringLiteral("nom")))
        if (texte(c, "annee_scolaire") == annee) de_l_annee.push_back(c);
    ASSERT_GE(de_l_annee.size(), 2u);
    const std::vector<Json> classes = {de_l_annee.front(), de_l_annee.back(), de_l_annee.front()};
    const std::optional<Json> an = m.lire(QStringLiteral("annees-scolaires"), annee);
    ASSERT_TRUE(an);
    const long long mois = static_cast<long long>(series::mois_de_scolarite(*an).size());
    ASSERT_GT(mois, 0);
    ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QStringLiteral("Inscriptions"));
    ASSERT_NE(ecran, nullptr);
    FormulaireRessource* f = nouveau_formulaire(*p.e, *ecran);
    ASSERT_NE(f, nullptr);
    if (f->choix_ecole) {
        ASSERT_TRUE(parcours::choisir(f->choix_ecole, f->choix_ecole->findData(ecole)));
    }
    auto* choix_classe = qobject_cast<selecteur::Selecteur*>(f->widget(QStringLiteral("classe")));
    for (const Json& c : classes) {
        SCOPED_TRACE(texte(c, "nom").toStdString());
        ASSERT_TRUE(parcours::choisir(choix_classe, rang_de(choix_classe, texte(c, "id"))));
        const Json corps = f->corps_du_formulaire();
        EXPECT_EQ(valeurs::entier_ou(corps["frais_inscription"], -1),
                  valeurs::entier_ou(valeurs::champ(c, "frais_inscription"), 0));
        EXPECT_EQ(valeurs::entier_ou(corps["montant_scolarite"], -1),
                  valeurs::entier_ou(valeurs::champ(c, "tarif_mensuel"), 0) * mois);
        EXPECT_GT(valeurs::entier_ou(corps["montant_scolarite"], -1), 0);
    }
}
