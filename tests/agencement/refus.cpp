// CTest label: ecrans_au_clavier
// The check refuses a small tree that breaks its rules, naming each fault and only the faults: a
// screen's folder without any event, each kind of direct call in a folder that has events, a
// folder still listed as to convert although it passes, a listed folder that does not exist.
#include "controle.h"
#include "soutien/soutien.h"

#include <gtest/gtest.h>

namespace {

QString fautif() { return soutien::sources() + QStringLiteral("/tests/agencement/fautif_clavier"); }

clavier::Regles regles_du_fautif() {
    clavier::Regles r;
    r.pas_des_ecrans[QStringLiteral("theme")] = QStringLiteral("la palette appliquée, sans écran");
    r.a_convertir[QStringLiteral("pas_encore")] = QStringLiteral("le chargement à la main");
    r.a_convertir[QStringLiteral("deja_fait")] = QStringLiteral("rien : il passe");
    r.a_convertir[QStringLiteral("disparu")] = QStringLiteral("un dossier qui n'existe plus");
    r.permis.push_back({QStringLiteral("a_la_main"), QStringLiteral("_tic()"),
                        QStringLiteral("le minuteur : personne ne fait passer le temps")});
    return r;
}

TEST(EcransAuClavier, l_arbre_fautif_est_refuse_faute_par_faute) {
    const QString ici = QStringLiteral("tests/ui/a_la_main/ecran.cpp:");
    QStringList attendues = {
        QStringLiteral("tests/ui/sans_geste : aucun geste du clavier ni de la souris"),
        ici + QStringLiteral("9 : charger() (appelé à la main, là où l'espace de travail l'appelle)"),
        ici + QStringLiteral("10 : _enregistrer_la_ligne() (un traitant privé d'un écran appelé à la main)"),
        ici + QStringLiteral("11 : click() (un widget actionné sans clavier ni souris)"),
        ici + QStringLiteral("12 : setText() (un widget réglé sans clavier ni souris)"),
        ici + QStringLiteral("13 : _filtre() = (l'état privé d'un écran posé à la main)"),
        ici + QStringLiteral("14 : emit (un signal émis à la place d'un widget)"),
        ici + QStringLiteral("16 : verifier() (le traitant d'un widget de l'écran appelé à la main)"),
        QStringLiteral("deja_fait : passe le contrôle, à ôter de la liste a_convertir"),
        QStringLiteral("disparu : dans la liste a_convertir mais absent de tests/ui"),
    };
    attendues.sort();
    QMap<QString, clavier::Compte> comptes;
    EXPECT_EQ(clavier::fautes(fautif(), regles_du_fautif(), &comptes).join(u'\n').toStdString(),
              attendues.join(u'\n').toStdString());
    // The events are counted, direct and through the shared helper; the permitted call too. A
    // widget's handler is one of the screen's, not one of Qt's (close()).
    EXPECT_EQ(comptes.value(QStringLiteral("a_la_main")).gestes, 1);
    EXPECT_EQ(comptes.value(QStringLiteral("a_la_main")).reglages, 8);
    EXPECT_EQ(comptes.value(QStringLiteral("par_l_aide")).gestes, 2);  // one helper with a default argument
    EXPECT_EQ(comptes.value(QStringLiteral("par_l_aide")).reglages, 0);
    EXPECT_EQ(comptes.value(QStringLiteral("sans_geste")).gestes, 0);
    EXPECT_FALSE(comptes.contains(QStringLiteral("theme")));
}

// Without its permit, the clock's tick is reported as well; without its lists, the folders not
// to check are checked.
TEST(EcransAuClavier, un_permis_ou_une_liste_ote_rend_sa_faute) {
    clavier::Regles r = regles_du_fautif();
    r.permis.clear();
    const QStringList sans_permis = clavier::fautes(fautif(), r);
    EXPECT_TRUE(sans_permis.contains(
        QStringLiteral("tests/ui/a_la_main/ecran.cpp:15 : _tic() (un traitant privé d'un écran appelé à la main)")))
        << sans_permis.join(u'\n').toStdString();
    r.pas_des_ecrans.clear();
    r.a_convertir.clear();
    const QStringList sans_listes = clavier::fautes(fautif(), r);
    EXPECT_TRUE(sans_listes.contains(QStringLiteral("tests/ui/theme : aucun geste du clavier ni de la souris")));
    EXPECT_TRUE(sans_listes.contains(QStringLiteral(
        "tests/ui/pas_encore/ecran.cpp:4 : charger() (appelé à la main, là où l'espace de travail l'appelle)")));
    EXPECT_FALSE(sans_listes.join(u'\n').contains(QStringLiteral("deja_fait")));
    // A permit for one call covers one: the second charger() of the same file is reported.
    r = regles_du_fautif();
    r.pas_des_ecrans.clear();
    r.a_convertir.clear();
    r.permis.push_back({QStringLiteral("pas_encore"), QStringLiteral("charger()"), QStringLiteral("une fois"), 1});
    const QString une_fois = clavier::fautes(fautif(), r).join(u'\n');
    EXPECT_FALSE(une_fois.contains(QStringLiteral("pas_encore/ecran.cpp:4 ")));
    EXPECT_TRUE(une_fois.contains(QStringLiteral("pas_encore/ecran.cpp:6 : charger()"))) << une_fois.toStdString();
    // A reason is owed for each entry.
    r.a_convertir[QStringLiteral("pas_encore")] = QStringLiteral(" ");
    EXPECT_TRUE(
        clavier::fautes(fautif(), r).contains(QStringLiteral("pas_encore : dans la liste a_convertir sans raison")));
}

}  // namespace
