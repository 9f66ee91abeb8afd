// CTest label: donnees_justes
// One enrolment per pupil and year, and forms that record only what someone chose, through the
// window against the demo instance: a new form's reference lists open on « — Choisir — » and
// Ctrl+S alone says what is missing, while what the opening screen names stays chosen; a second
// enrolment of a pupil in the same year is refused in the form (by this workstation from its
// mirror, or by the school's server when only it knows the first), the form kept open with what
// was typed; one kept offline and refused at replay is said in the status bar and kept among the
// refused writes, its row gone; « Changer de classe » says whose class it changes and in which
// school, and offers that school's classes only.
#include "soutien/banc_des_parcours.h"
#include "ui/ressource/inscriptions_banc.h"

#include "regles/inscriptions.h"
#include "soutien/espace_sur_miroir_donne.h"
#include "ui/fiche/fiche_eleve.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace inscriptions_essai;

QString texte(const Json& ligne, const char* cle) { return valeurs::texte_ou_vide(ligne, cle); }

// The open year of a school in the mirror.
QString annee_ouverte(miroir::Miroir& m, const QString& ecole) {
    for (const Json& a : m.lister(QStringLiteral("annees-scolaires"), ecole))
        if (valeurs::champ(a, "est_active") == true) return texte(a, "id");
    return {};
}

QString libelle(miroir::Miroir& m, const QString& ressource, const QString& id, const char* cle) {
    const std::optional<Json> l = m.lire(ressource, id);
    return l ? texte(*l, cle) : QString();
}

// The classes of a school in a year, by name.
std::vector<Json> classes_de(miroir::Miroir& m, const QString& ecole, const QString& annee) {
    std::vector<Json> classes;
    for (const Json& c : m.lister(QStringLiteral("classes"), ecole, Json(), QStringLiteral("nom")))
        if (texte(c, "annee_scolaire") == annee) classes.push_back(c);
    return classes;
}

// A pupil whose name's words no other pupil's name holds all (so that typing it in a chooser
// finds him alone), among those `garder` keeps.
std::optional<Json> eleve_sans_homonyme(miroir::Miroir& m, const std::function<bool(const Json&)>& garder) {
    const std::vector<Json> eleves = m.lister(QStringLiteral("eleves"));
    const auto plat = [](const Json& e) { return parcours::sans_accents(texte(e, "nom_complet")).toCaseFolded(); };
    for (const Json& e : eleves) {
        const QStringList mots = valeurs::mots(plat(e));
        if (mots.isEmpty() || !garder(e)) continue;
        const auto contient = [&](const Json& autre) {
            const QString nom = plat(autre);
            return texte(autre, "id") != texte(e, "id") &&
                   std::all_of(mots.cbegin(), mots.cend(), [&](const QString& mot) { return nom.contains(mot); });
        };
        if (std::none_of(eleves.cbegin(), eleves.cend(), contient)) return e;
    }
    return std::nullopt;
}

// The enrolments that count of a pupil on the server.
long long inscriptions_du_serveur(const Poste& p, const QString& eleve) {
    long long n = 0;
    for (const Json& i : p.du_serveur(QStringLiteral("inscriptions")))
        if (texte(i, "eleve") == eleve && texte(i, "statut") != QLatin1String("annulee")) ++n;
    return n;
}

// A chooser of the form, as its field's widget.
selecteur::Selecteur* choix(FormulaireRessource* f, const char* cle) {
    return qobject_cast<selecteur::Selecteur*>(f->widget(QString::fromLatin1(cle)));
}

// Picks the entry whose data is `donnee` as a person does (a click, its name typed, Return).
bool choisir(selecteur::Selecteur* liste, const QString& donnee) {
    return parcours::choisir(liste, rang_de(liste, donnee));
}

// The school, the pupil and the class of a new enrolment, chosen in its form.
void remplir(FormulaireRessource* f, const QString& ecole, const QString& eleve, const QString& classe) {
    if (f->choix_ecole) {
        ASSERT_TRUE(choisir(f->choix_ecole, ecole));
    }
    ASSERT_TRUE(choisir(choix(f, "eleve"), eleve));
    ASSERT_TRUE(choisir(choix(f, "classe"), classe));
    ASSERT_EQ(choix(f, "eleve")->currentData().toString(), eleve);
}

// A new pupil of the class `classe`, made on the server by another workstation, without any
// enrolment yet (his body names no year).
Json nouvel_eleve(const soutien::InstanceDemo& instance, const QString& classe, const char* nom) {
    const auto r = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/eleves/"),
                                    Json{{"prenom", "Sitan"},
                                         {"nom", nom},
                                         {"sexe", "F"},
                                         {"date_naissance", "2014-02-11"},
                                         {"classe", json::utf8(classe)}},
                                    instance.jeton());
    EXPECT_EQ(r.statut, 201) << r.corps.toStdString();
    return r.json;
}

// The first school's open year and two of its classes, read on the server before the pull.
struct Ecole {
    QString id, annee;
    QStringList classes;
};
Ecole ecole_du_serveur(const soutien::InstanceDemo& instance) {
    const QString jeton = instance.jeton();
    const Json annees =
        instance
            .appeler(QStringLiteral("GET"), QStringLiteral("/ressources/annees-scolaires/?taille=100"), nullptr, jeton)
            .json["results"];
    Ecole e;
    for (const Json& a : annees)
        if (a["est_active"] == true) {
            e.id = texte(a, "ecole");
            e.annee = texte(a, "id");
            break;
        }
    const Json classes =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/classes/?taille=1000"), nullptr, jeton)
            .json["results"];
    for (const Json& c : classes)
        if (texte(c, "ecole") == e.id && texte(c, "annee_scolaire") == e.annee) e.classes << texte(c, "id");
    return e;
}

}  // namespace

// « Nouveau » (Ctrl+N) on a list whose form names rows of other lists: every required list opens
// on « — Choisir — » with nothing chosen, and Ctrl+S alone sends nothing and says what is left.
TEST(InscriptionsUniques, UnNouveauFormulaireNeChoisitRienEtCtrlSDitCeQuiManque) {
    struct Cas {
        const char* liste;
        QStringList references;  // the labels of its required reference fields
    };
    const Cas cas[] = {{"Inscriptions", {QStringLiteral("Élève"), QStringLiteral("Classe")}},
                       {"Élèves", {QStringLiteral("Classe")}}};
    Poste p;
    const std::vector<Json> avant = p.du_serveur(QStringLiteral("inscriptions"));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.liste);
        ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QString::fromUtf8(c.liste));
        ASSERT_NE(ecran, nullptr);
        FormulaireRessource* f = nouveau_formulaire(*p.e, *ecran);
        ASSERT_NE(f, nullptr);
        QStringList vues;
        for (const ressources::Champ& champ : f->ressource.champs) {
            if (champ.type != QLatin1String("ref") || !champ.requis) continue;
            vues << champ.libelle;
            auto* liste = qobject_cast<selecteur::Selecteur*>(f->widget(champ.cle));
            ASSERT_NE(liste, nullptr) << champ.cle.toStdString();
            EXPECT_GT(liste->count(), 1) << champ.cle.toStdString() << ": the list offers rows";
            EXPECT_EQ(liste->currentText(), QStringLiteral("— Choisir —")) << champ.cle.toStdString();
            EXPECT_TRUE(liste->currentData().toString().isEmpty()) << champ.cle.toStdString();
            EXPECT_TRUE(valeurs::vide(f->corps_du_formulaire()[json::utf8(champ.cle)])) << champ.cle.toStdString();
        }
        EXPECT_EQ(vues, c.references);

        QPointer<FormulaireRessource> garde(f);
        touche(*p.e, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(garde);
        EXPECT_FALSE(f->est_finie());
        const QString dit = f->bandeau->texte();
        EXPECT_TRUE(dit.startsWith(QStringLiteral("À renseigner : "))) << dit.toStdString();
        for (const QString& l : c.references) EXPECT_TRUE(dit.contains(l)) << dit.toStdString();
        EXPECT_EQ(f->bandeau->ton, QStringLiteral("alerte"));
        EXPECT_EQ(p.file->nombre(), 0);
        {
            // Left by Escape, what was typed given up when the form asks.
            soutien::ReponseAuDialogue reponse(QStringLiteral("Fermer sans enregistrer"));
            QTest::keyClick(f, Qt::Key_Escape);
            ASSERT_TRUE(soutien::attendre([&] { return !garde || garde->est_finie(); }, 5000));
        }
        QApplication::processEvents();
    }
    EXPECT_EQ(p.du_serveur(QStringLiteral("inscriptions")).size(), avant.size());
}

// A pupil the mirror already knows enrolled this year: his second enrolment is refused in the
// form before anything leaves, in the server's words, with what was chosen still there.
TEST(InscriptionsUniques, UneSecondeInscriptionConnueIciEstRefuseeDansLeFormulaire) {
    Poste p;
    miroir::Miroir& m = *p.miroir;
    // An enrolment that holds its place this year, of a pupil typed alone in a chooser.
    const auto de_cette_annee = [&](const Json& e) -> std::optional<Json> {
        for (const Json& i : m.lister(QStringLiteral("inscriptions"), QString(), Json{{"eleve", e["id"]}}))
            if (texte(i, "statut") == QLatin1String("validee") &&
                texte(i, "annee_scolaire") == annee_ouverte(m, texte(i, "ecole")))
                return i;
        return std::nullopt;
    };
    const std::optional<Json> eleve =
        eleve_sans_homonyme(m, [&](const Json& e) { return de_cette_annee(e).has_value(); });
    ASSERT_TRUE(eleve);
    const std::optional<Json> premiere = de_cette_annee(*eleve);
    ASSERT_TRUE(premiere);
    const QString ecole = texte(*premiere, "ecole"), annee = texte(*premiere, "annee_scolaire");
    QString autre_classe;
    for (const Json& c : classes_de(m, ecole, annee))
        if (texte(c, "id") != texte(*premiere, "classe")) autre_classe = texte(c, "id");
    ASSERT_FALSE(autre_classe.isEmpty());

    ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QStringLiteral("Inscriptions"));
    ASSERT_NE(ecran, nullptr);
    FormulaireRessource* f = nouveau_formulaire(*p.e, *ecran);
    ASSERT_NE(f, nullptr);
    remplir(f, ecole, texte(*eleve, "id"), autre_classe);
    ASSERT_FALSE(HasFailure());
    const long long avant = inscriptions_du_serveur(p, texte(*eleve, "id"));

    QPointer<FormulaireRessource> garde(f);
    touche(*p.e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(garde);
    EXPECT_FALSE(f->est_finie());
    EXPECT_EQ(f->bandeau->texte(),
              inscriptions::deja_inscrit(texte(*eleve, "nom_complet"),
                                         libelle(m, QStringLiteral("annees-scolaires"), annee, "libelle"),
                                         texte(*premiere, "classe_nom")));
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(choix(f, "eleve")->currentData().toString(), texte(*eleve, "id"));
    EXPECT_EQ(choix(f, "classe")->currentData().toString(), autre_classe);
    EXPECT_TRUE(f->bouton_enregistrer->isEnabled());
    EXPECT_EQ(p.file->nombre(), 0);
    EXPECT_EQ(inscriptions_du_serveur(p, texte(*eleve, "id")), avant);
}

// The first enrolment was made on another workstation after this one's pull: the school's server
// refuses the second with its status and sentence, said in the form, which stays open.
TEST(InscriptionsUniques, LEtablissementRefuseUneSecondeInscriptionQueCePosteNeConnaitPas) {
    Ecole ecole;
    Json eleve;
    Poste p([&](soutien::InstanceDemo& instance) {
        ecole = ecole_du_serveur(instance);
        ASSERT_GE(ecole.classes.size(), 2);
        eleve = nouvel_eleve(instance, ecole.classes[0], "Dembaessai");
    });
    ASSERT_FALSE(HasFailure());
    const QString id = texte(eleve, "id");
    ASSERT_TRUE(p.miroir->lire(QStringLiteral("eleves"), id));
    // Elsewhere, meanwhile.
    const auto ailleurs = p.instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/ressources/inscriptions/"),
        Json{{"eleve", json::utf8(id)}, {"classe", json::utf8(ecole.classes[0])}, {"statut", "validee"}},
        p.instance.jeton());
    ASSERT_EQ(ailleurs.statut, 201) << ailleurs.corps.toStdString();

    ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QStringLiteral("Inscriptions"));
    ASSERT_NE(ecran, nullptr);
    FormulaireRessource* f = nouveau_formulaire(*p.e, *ecran);
    ASSERT_NE(f, nullptr);
    remplir(f, ecole.id, id, ecole.classes[1]);
    ASSERT_FALSE(HasFailure());
    QPointer<FormulaireRessource> garde(f);
    touche(*p.e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return !garde || !f->bandeau->texte().isEmpty(); }));
    ASSERT_TRUE(garde);
    EXPECT_FALSE(f->est_finie());
    const QString phrase = inscriptions::deja_inscrit(
        texte(eleve, "nom_complet"), libelle(*p.miroir, QStringLiteral("annees-scolaires"), ecole.annee, "libelle"),
        texte(ailleurs.json, "classe_nom"));
    EXPECT_EQ(f->bandeau->texte(),
              ressource::PREFIXE_REPONSE + phrase + QStringLiteral(" — Élève : ") + inscriptions::DEJA_INSCRIT_CHAMP);
    EXPECT_EQ(f->bandeau->ton, QStringLiteral("erreur"));
    EXPECT_EQ(choix(f, "classe")->currentData().toString(), ecole.classes[1]);
    EXPECT_EQ(p.file->nombre(), 0);
    EXPECT_EQ(inscriptions_du_serveur(p, id), 1);
    for (const Json& i : p.miroir->lister(QStringLiteral("inscriptions"), QString(), Json{{"eleve", eleve["id"]}}))
        EXPECT_TRUE(valeurs::vide(valeurs::champ(i, "_local"))) << i.dump();
}

// Kept offline, then refused at replay because another workstation enrolled the pupil first: the
// status bar counts the refused write, the refusals keep it with whom it was for and why, and the
// row kept here goes. While offline, a second enrolment of the pupil kept here is refused at once.
TEST(InscriptionsUniques, UneInscriptionGardeeHorsLigneRefuseeAuRetourEstDite) {
    Ecole ecole;
    Json eleve;
    Poste p([&](soutien::InstanceDemo& instance) {
        ecole = ecole_du_serveur(instance);
        ASSERT_GE(ecole.classes.size(), 2);
        eleve = nouvel_eleve(instance, ecole.classes[0], "Horslignessai");
    });
    ASSERT_FALSE(HasFailure());
    const QString id = texte(eleve, "id");
    const auto ailleurs = p.instance.appeler(
        QStringLiteral("POST"), QStringLiteral("/ressources/inscriptions/"),
        Json{{"eleve", json::utf8(id)}, {"classe", json::utf8(ecole.classes[1])}, {"statut", "validee"}},
        p.instance.jeton());
    ASSERT_EQ(ailleurs.statut, 201) << ailleurs.corps.toStdString();

    ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QStringLiteral("Inscriptions"));
    ASSERT_NE(ecran, nullptr);
    // The server stops answering (no person can cut it from the window).
    p.instance.arreter();
    FormulaireRessource* f = nouveau_formulaire(*p.e, *ecran);
    ASSERT_NE(f, nullptr);
    remplir(f, ecole.id, id, ecole.classes[0]);
    ASSERT_FALSE(HasFailure());
    QPointer<FormulaireRessource> garde(f);
    touche(*p.e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));
    EXPECT_EQ(ecran->bandeau->texte(),
              QStringLiteral("Sans réseau : gardé sur ce poste, et envoyé au retour de la connexion."));
    ASSERT_EQ(p.file->nombre(), 1);
    EXPECT_EQ(p.file->file().front().libelle, QStringLiteral("Inscriptions : ") + texte(eleve, "nom_complet"));

    // A second one, offline: the one kept here already holds his place.
    f = nouveau_formulaire(*p.e, *ecran);
    ASSERT_NE(f, nullptr);
    remplir(f, ecole.id, id, ecole.classes[1]);
    ASSERT_FALSE(HasFailure());
    garde = f;
    touche(*p.e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(garde);
    EXPECT_EQ(f->bandeau->texte(),
              inscriptions::deja_inscrit(texte(eleve, "nom_complet"),
                                         libelle(*p.miroir, QStringLiteral("annees-scolaires"), ecole.annee, "libelle"),
                                         libelle(*p.miroir, QStringLiteral("classes"), ecole.classes[0], "nom")));
    EXPECT_EQ(p.file->nombre(), 1);
    cliquer(f->bouton_annuler);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }));

    // Back: the replay, asked by the rail's button.
    p.instance.redemarrer();
    cliquer(p.e->bouton_synchro);
    ASSERT_TRUE(attendre([&] { return p.file->nombre() == 0 && !p.e->fil_synchro; }, 60000))
        << p.e->barre->texte().toStdString();
    const std::vector<attente::Rejet> rejets = p.file->rejets();
    ASSERT_EQ(rejets.size(), 1u);
    EXPECT_EQ(rejets[0].libelle, QStringLiteral("Inscriptions : ") + texte(eleve, "nom_complet"));
    EXPECT_TRUE(rejets[0].raison.startsWith(inscriptions::deja_inscrit(
        texte(eleve, "nom_complet"), libelle(*p.miroir, QStringLiteral("annees-scolaires"), ecole.annee, "libelle"),
        texte(ailleurs.json, "classe_nom"))))
        << rejets[0].raison.toStdString();
    EXPECT_EQ(p.e->barre->zone_file()->text(), QStringLiteral("1 écriture refusée"));
    ASSERT_TRUE(attendre([&] {
        const std::vector<Json> ici =
            p.miroir->lister(QStringLiteral("inscriptions"), QString(), Json{{"eleve", eleve["id"]}});
        return ici.size() == 1 && texte(ici.front(), "classe") == ecole.classes[1];
    })) << "the row kept here goes; the server's stays";
    EXPECT_EQ(inscriptions_du_serveur(p, id), 1);
}

// « Changer de classe » on a pupil of the second school while the workspace views every school:
// the form names him and his school, offers only that school's classes of the year, none
// chosen, and the class picked reaches his row.
TEST(InscriptionsUniques, ChangerDeClasseNommeLEleveEtSonEcole) {
    Poste p;
    miroir::Miroir& m = *p.miroir;
    const std::vector<Json> ecoles = m.lister(QStringLiteral("ecoles"), QString(), Json(), QStringLiteral("nom"));
    ASSERT_GE(ecoles.size(), 2u);
    const QString ecole = texte(ecoles.back(), "id");
    const std::optional<Json> eleve = eleve_sans_homonyme(
        m, [&](const Json& e) { return texte(e, "ecole") == ecole && valeurs::champ(e, "is_active") == true; });
    ASSERT_TRUE(eleve);
    const QString annee = annee_ouverte(m, ecole);
    QString nouvelle;
    QSet<QString> de_l_ecole;
    for (const Json& c : classes_de(m, ecole, annee)) {
        de_l_ecole.insert(texte(c, "id"));
        if (texte(c, "id") != texte(*eleve, "classe")) nouvelle = texte(c, "id");
    }
    ASSERT_FALSE(nouvelle.isEmpty());

    ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QStringLiteral("Élèves"));
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(cliquer_la_ligne(*ecran, texte(*eleve, "id")));
    QPushButton* changer = nullptr;
    for (const auto& [action, bouton] : ecran->boutons_actions)
        if (action->libelle == QStringLiteral("Changer de classe")) changer = bouton;
    ASSERT_NE(changer, nullptr);
    ASSERT_TRUE(changer->isVisible() && changer->isEnabled());
    cliquer(changer);
    FormulaireRessource* f = nullptr;
    ASSERT_TRUE(attendre([&] { return (f = formulaire_montre(*p.e)) != nullptr; }));

    EXPECT_EQ(f->sous_titre->text(),
              texte(*eleve, "nom_complet") + QStringLiteral(" · ") + texte(ecoles.back(), "nom"));
    EXPECT_TRUE(f->sous_titre->isVisible());
    EXPECT_EQ(f->choix_ecole, nullptr) << "no school left to choose";
    selecteur::Selecteur* classe = choix(f, "classe");
    ASSERT_NE(classe, nullptr);
    EXPECT_EQ(classe->currentText(), QStringLiteral("— Choisir —"));
    ASSERT_GT(classe->count(), 1);
    for (int i = 1; i < classe->count(); ++i)
        EXPECT_TRUE(de_l_ecole.contains(classe->itemData(i).toString())) << classe->itemText(i).toStdString();

    ASSERT_TRUE(choisir(classe, nouvelle));
    QPointer<FormulaireRessource> garde(f);
    touche(*p.e, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(attendre([&] { return !garde || garde->est_finie(); }))
        << (garde ? garde->bandeau->texte().toStdString() : std::string());
    const auto lu =
        p.instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/eleves/") + texte(*eleve, "id") + "/",
                           nullptr, p.instance.jeton());
    EXPECT_EQ(texte(lu.json, "classe"), nouvelle);
}

// What the screen a form is opened from names stays chosen: « Encaisser » in a pupil's record
// opens the payment form on his enrolment.
TEST(InscriptionsUniques, CeQueNommeLEcranDOrigineResteChoisi) {
    Poste p;
    miroir::Miroir& m = *p.miroir;
    const std::optional<Json> eleve = eleve_sans_homonyme(m, [&](const Json& e) {
        for (const Json& i : m.lister(QStringLiteral("inscriptions"), QString(), Json{{"eleve", e["id"]}}))
            if (texte(i, "statut") == QLatin1String("validee") &&
                texte(i, "annee_scolaire") == annee_ouverte(m, texte(i, "ecole")))
                return true;
        return false;
    });
    ASSERT_TRUE(eleve);
    ressource::EcranRessource* ecran = ouvrir_la_liste(*p.e, QStringLiteral("Élèves"));
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(cliquer_la_ligne(*ecran, texte(*eleve, "id")));
    ASSERT_NE(ecran->bouton_fiche, nullptr);
    cliquer(ecran->bouton_fiche);
    ::fiche::FicheEleve* fiche = nullptr;
    ASSERT_TRUE(attendre([&] {
        fiche = qobject_cast<::fiche::FicheEleve*>(ecran->fiche.data());
        return fiche && fiche->isVisible() && fiche->bouton_encaisser && fiche->bouton_encaisser->isVisible();
    }));
    cliquer(fiche->bouton_encaisser);
    FormulaireRessource* f = nullptr;
    ASSERT_TRUE(attendre([&] {
        f = formulaire_montre(*p.e);
        return f && f->ressource.nom == QLatin1String("encaissements");
    }));
    selecteur::Selecteur* inscription = choix(f, "inscription");
    ASSERT_NE(inscription, nullptr);
    const QString choisie = inscription->currentData().toString();
    ASSERT_FALSE(choisie.isEmpty()) << "the record's enrolment stays chosen";
    const std::optional<Json> ligne = m.lire(QStringLiteral("inscriptions"), choisie);
    ASSERT_TRUE(ligne);
    EXPECT_EQ(texte(*ligne, "eleve"), texte(*eleve, "id"));
}
