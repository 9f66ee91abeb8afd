// CTest label: enseignant
// The teacher reads against the demo instance, signed in as its demonstration teacher (and as the
// head account where the test needs a second view): the account and its menu, reads stored online
// and served offline, filtered reads, refusals, an archived year, a class over several pages, the
// roll call from that day's absences, and the week on a moved clock.
#include "api/client.h"
#include "api/enseignant.h"
#include "socle/erreurs.h"
#include "soutien/instance_demo.h"
#include "soutien/jour_des_essais.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <QDate>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace api::enseignant;
using api::client::ClientApi;
using soutien::InstanceDemo;

// Signs in during construction, so the instance must still be running. Each call returns its own
// client, so a school or year chosen on one is not carried to the next.
ClientApi enseignant_de(const InstanceDemo& instance) {
    ClientApi client(instance.racine_api());
    client.connecter(config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    return client;
}

// The second view. Tests use this account to list whole resources, to cancel an enrolment and to
// post absences, then check what the teacher's client reads afterwards.
ClientApi direction_de(const InstanceDemo& instance) {
    ClientApi client(instance.racine_api());
    client.connecter(instance.identifiant(), instance.mot_de_passe());
    return client;
}

// Passes a bare JSON value through _texte by wrapping it in a one-key object, so that raw rows can
// be compared as text with the identifiers held by the parsed types. It also serves for dates and
// labels.
QString id(const Json& v) { return _texte(Json{{"v", v}}, "v"); }

// Declaration order matters here: members are built from top to bottom, so the instance exists
// before the clients sign in to it, the folder before the cache that lives in it, and the
// teacher's client before the request that fills ecole. GoogleTest builds a new fixture for each
// test, so a stopped instance, a moved clock or a smaller page size stays within its test.
struct Enseignant : ::testing::Test {
    InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    cache::Cache cache{dossier.chemin(), config::DEMO_ENSEIGNANT_IDENTIFIANT};
    ClientApi client = enseignant_de(instance);
    ClientApi direction = direction_de(instance);
    // An account without a single school gives the default Ecole's id here instead of failing in
    // the constructor; the first test asserts that the school is there.
    QString ecole = qui_suis_je(client).first.ecole_unique().value_or(Ecole{}).id;

    // The school years of the teacher's school: (open, closed).
    std::pair<QString, QString> annees() {
        // Years still to come are skipped. Of the rest, the active one lands in the first string
        // and the others in the second, where the last one read wins. A string stays empty when no
        // year matches, and each call asks the instance again.
        QString active, close;
        for (const Json& a : direction.pages(QStringLiteral("/ressources/annees-scolaires/")))
            if (id(a["ecole"]) == ecole && a["etat"] != "a_venir")
                (a["est_active"] == true ? active : close) = id(a["id"]);
        return {active, close};
    }
};

TEST_F(Enseignant, son_compte_son_menu_et_ce_que_l_instance_sert) {
    const auto [compte, provenance] = qui_suis_je(client, &cache);
    EXPECT_TRUE(provenance.en_ligne());
    EXPECT_TRUE(compte.est_enseignant);
    EXPECT_EQ(compte.identifiant, config::DEMO_ENSEIGNANT_IDENTIFIANT);
    EXPECT_FALSE(compte.nom_complet.isEmpty());
    EXPECT_FALSE(compte.acces_total);
    EXPECT_FALSE(compte.choix_ecole);
    ASSERT_TRUE(compte.ecole_unique().has_value());
    EXPECT_FALSE(compte.ecole_unique()->nom.isEmpty());
    EXPECT_TRUE(compte.a_un_ecran_de_travail());
    for (const char* code : {"accueil", "emploi_du_temps", "classes"})
        EXPECT_TRUE(compte.a_la_section(QString::fromUtf8(code))) << code;
    // The menu must also leave out what belongs to other roles; checking only the expected
    // sections would pass for an account that sees everything.
    for (const char* code : {"direction", "finances", "encaissements"})
        EXPECT_FALSE(compte.a_la_section(QString::fromUtf8(code))) << code;
    // An ASSERT, because the next lines dereference the optional.
    ASSERT_TRUE(compte.droits.has_value());
    EXPECT_FALSE(compte.droits->contains(QStringLiteral("scolarite")));
    EXPECT_FALSE(compte.droits->contains(QStringLiteral("direction")));
    // The head account is no teacher and keeps its two schools.
    const Compte tete = qui_suis_je(direction).first;
    EXPECT_FALSE(tete.est_enseignant);
    EXPECT_EQ(tete.ecoles.size(), 2);

    const Json capacites = client.get(QStringLiteral("/capacites/"), {}, false);
    std::set<std::string> fonctions;
    for (const Json& f : capacites["fonctions"]) fonctions.insert(f.get<std::string>());
    EXPECT_TRUE(fonctions.count("emploi_du_temps"));
    EXPECT_TRUE(fonctions.count("classes"));
}

TEST_F(Enseignant, lu_en_ligne_garde_puis_servi_hors_ligne_et_jamais_une_lecture_filtree) {
    // This read has two uses: its result is checked now, and the copy it leaves in the cache is
    // compared with it once the instance is stopped.
    const auto [classes, p] = enseignement(client, &cache);
    ASSERT_FALSE(classes.classes.isEmpty());
    EXPECT_TRUE(p.en_ligne());
    for (const Classe& c : classes.classes) {
        EXPECT_FALSE(c.nom.isEmpty());
        EXPECT_FALSE(c.ecole.isEmpty());
        EXPECT_FALSE(c.niveau.isEmpty());
        EXPECT_GT(c.effectif, 0);
        EXPECT_TRUE(c.note_sur == 10 || c.note_sur == 20) << c.note_sur;
        EXPECT_FALSE(classes.matieres_de(c).isEmpty()) << c.nom.toStdString();
    }
    // note_sur travels as a JSON number.
    const Json brut = client.get(QStringLiteral("/mes-classes/"));
    // Checked on the raw answer, because the parsed Classe no longer shows whether the scale came
    // as a number or as text.
    EXPECT_TRUE(brut["classes"][0]["note_sur"].is_number());
    // The timetable and the account are also read with the cache while online; without these two
    // reads there would be nothing to serve after the stop.
    const QList<Creneau> semaine = emploi_du_temps(client, &cache).first;
    ASSERT_FALSE(semaine.isEmpty());
    const Compte compte = qui_suis_je(client, &cache).first;
    // A filtered read is sent but kept nowhere.
    _lire(client, &cache, QStringLiteral("/emploi-du-temps/"), Parametres{{QStringLiteral("q"), QStringLiteral("x")}});

    // From here on an answer can only come from the disk.
    instance.arreter();
    const auto [gardees, hors_ligne] = enseignement(client, &cache);
    EXPECT_EQ(gardees, classes);
    EXPECT_FALSE(hors_ligne.en_ligne());
    // The label is worked out from the day the copy was stored, which is the day of this run.
    EXPECT_EQ(hors_ligne.libelle(), QStringLiteral("dernière mise à jour aujourd'hui"));
    EXPECT_EQ(emploi_du_temps(client, &cache).first, semaine);
    const auto [compte_garde, depuis_le_disque] = qui_suis_je(client, &cache);
    EXPECT_FALSE(depuis_le_disque.en_ligne());
    EXPECT_EQ(compte_garde.identifiant, compte.identifiant);
    EXPECT_EQ(compte_garde.navigation.size(), compte.navigation.size());
    // The same filter as the one sent online, so the exception shows that its answer was not
    // stored. The unfiltered timetable is on disk, as the check above has just shown, and must not
    // be served in its place.
    EXPECT_THROW(_lire(client, &cache, QStringLiteral("/emploi-du-temps/"),
                       Parametres{{QStringLiteral("q"), QStringLiteral("x")}}),
                 HorsLigne);
    // Without a cache there is nothing to fall back on, even though the folder holds a copy.
    EXPECT_THROW(enseignement(client), HorsLigne);
}

TEST_F(Enseignant, ses_classes_comptees_a_la_demande_et_celles_de_l_ecole_pour_la_direction) {
    const Enseignement siennes = enseignement(client).first;
    ASSERT_FALSE(siennes.classes.isEmpty());
    const Classe classe = siennes.classes.first();
    const QList<Eleve> eleves = eleves_de(client, classe).first;
    // The head count comes with the class list and the pupils from a separate request; the two
    // must agree before the cancellation for the "one fewer" checks to mean anything.
    ASSERT_EQ(eleves.size(), classe.effectif);
    // An enrolment cancelled: one pupil fewer, in the count and in the list.
    direction.envoyer(QStringLiteral("PATCH"),
                      QStringLiteral("/ressources/inscriptions/") + eleves.first().inscription + QLatin1Char('/'),
                      Json{{"statut", "annulee"}});
    // Found again by identifier, since the position in a fresh list proves nothing.
    Classe apres;
    for (const Classe& c : enseignement(client).first.classes)
        if (c.identifiant == classe.identifiant) apres = c;
    EXPECT_EQ(apres.effectif, classe.effectif - 1);
    const QList<Eleve> restants = eleves_de(client, classe).first;
    EXPECT_EQ(restants.size(), eleves.size() - 1);
    // The size alone would not tell which pupil left; this checks that it is the one whose
    // enrolment was cancelled.
    for (const Eleve& e : restants) EXPECT_NE(e.identifiant, eleves.first().identifiant);

    // The head account sees every class of the school and every teacher's subjects.
    direction.ecole = ecole;
    // The head account has two schools, so the school is set on the client first to narrow the
    // read to the teacher's.
    const Enseignement ecole_entiere = enseignement(direction).first;
    EXPECT_GE(ecole_entiere.classes.size(), siennes.classes.size());
    for (const Classe& c : siennes.classes) {
        // siennes was read before the cancellation, so its copy of the changed class has the old
        // head count. With 30 pupils at the start, it says 30 while this read says 29; apres holds
        // the 29 and is compared instead.
        EXPECT_TRUE(ecole_entiere.classes.contains(c.identifiant == classe.identifiant ? apres : c));
        // Only an inclusion: the whole-school read may list subjects that other teachers give in
        // the same class.
        for (const QString& m : siennes.matieres_de(c)) EXPECT_TRUE(ecole_entiere.matieres_de(c).contains(m));
    }
    // The other school is outside the teacher's scope.
    for (const Ecole& e : qui_suis_je(direction).first.ecoles)
        if (e.id != ecole) {
            // Kept for the end of the test, because the teacher's client stays set on a school it
            // may not read.
            client.ecole = e.id;
            EXPECT_THROW(enseignement(client), ErreurApi);
            EXPECT_THROW(emploi_du_temps(client), ErreurApi);
        }
}

TEST_F(Enseignant, une_classe_hors_des_siennes_est_refusee_meme_gardee) {
    // A class of the other school of the group, which the head account sees.
    QString autre;
    for (const Json& c : direction.pages(QStringLiteral("/ressources/classes/")))
        if (id(c["ecole"]) != ecole) {
            autre = id(c["id"]);
            break;
        }
    ASSERT_FALSE(autre.isEmpty());
    const Json garde = Json::array({Json{{"id", "ancien"}}});
    // Plants a stored list under the path eleves_de reads, so a fallback to the cache would have
    // something to serve. A refusal by the instance must win over that copy; only the lack of an
    // answer may bring it out.
    cache.poser(client.racine(), chemin_eleves(autre), garde);
    try {
        eleves_de(client, Classe{.identifiant = autre}, &cache);
        ADD_FAILURE() << "a class outside the teacher's classes was served";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 403);
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_THROW(appel_de(client, autre, QStringLiteral("2025-01-06"), &cache), ErreurApi);
    // The refusal must not overwrite or remove the stored copy either.
    EXPECT_EQ(cache.lire(client.racine(), chemin_eleves(autre))->charge, garde);
    // The head account reads it; an unknown class is not found.
    EXPECT_FALSE(eleves_de(direction, Classe{.identifiant = autre}).first.isEmpty());
    try {
        // The identifier holds an apostrophe and a slash on purpose: a slash has a meaning of its
        // own in a path, and the answer must still be a plain 404.
        eleves_de(client, Classe{.identifiant = QStringLiteral("n'existe/pas")});
        ADD_FAILURE() << "an unknown class was served";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 404);
    }
}

TEST_F(Enseignant, l_annee_archivee_gardee_sous_l_ecole_et_l_annee) {
    const auto [active, close] = annees();
    ASSERT_FALSE(close.isEmpty());
    client.ecole = ecole;
    // The year is given both as a set of ids and by school. Its active flag is not set, which
    // makes it an archive for the reads below.
    client.annee =
        annees::AnneeRegardee{.libelle = QStringLiteral("archive"), .ids = {close}, .par_ecole = {{ecole, close}}};
    const Enseignement archive = enseignement(client, &cache).first;
    ASSERT_FALSE(archive.classes.isEmpty());
    // An archived year is stored under "school|year", whereas the current year uses the school
    // alone.
    const auto gardee = cache.lire(client.racine(), QStringLiteral("/mes-classes/"), ecole + QLatin1Char('|') + close);
    ASSERT_TRUE(gardee.has_value());
    for (const Json& c : gardee->charge["classes"]) EXPECT_EQ(id(c["annee_scolaire"]), close);
    // The key of the current year must still be empty; an archive stored there would come back
    // offline as this year's classes.
    EXPECT_FALSE(cache.lire(client.racine(), QStringLiteral("/mes-classes/"), ecole).has_value());

    // Only the flag changes, the ids still name the closed year. The read must nevertheless return
    // the open year, stored under the school alone.
    client.annee->active = true;
    const Enseignement courante = enseignement(client, &cache).first;
    const auto ouverte = cache.lire(client.racine(), QStringLiteral("/mes-classes/"), ecole);
    ASSERT_TRUE(ouverte.has_value());
    for (const Json& c : ouverte->charge["classes"]) EXPECT_EQ(id(c["annee_scolaire"]), active);
    std::set<QString> ids_archive, ids_courants;
    for (const Classe& c : archive.classes) ids_archive.insert(c.identifiant);
    for (const Classe& c : courante.classes) ids_courants.insert(c.identifiant);
    // No class may belong to both years; a shared identifier would mean that one read leaked into
    // the other.
    for (const QString& i : ids_archive) EXPECT_FALSE(ids_courants.count(i));
    // The archive's head counts are last year's enrolments, counted at the request.
    for (const Classe& c : archive.classes)
        EXPECT_EQ(c.effectif, eleves_de(client, c).first.size()) << c.nom.toStdString();
}

TEST_F(Enseignant, une_classe_sur_plusieurs_pages_entiere_en_ligne_et_hors_ligne) {
    // value(0) returns a default Classe when the list is empty, so the assertion below fails
    // cleanly instead of the program reading past the end.
    const Classe classe = enseignement(client).first.classes.value(0);
    ASSERT_FALSE(classe.identifiant.isEmpty());
    // Lowered only after the class has been chosen, so that the pupil list is what gets split.
    instance.poser_taille_page(5);
    // A raw read of the first page, to prove that the list really is cut: five rows and a link to
    // the next.
    const Json premiere = client.get(chemin_eleves(classe.identifiant));
    ASSERT_TRUE(premiere["next"].is_string());
    EXPECT_EQ(premiere["results"].size(), 5u);
    const auto [eleves, p] = eleves_de(client, classe, &cache);
    EXPECT_TRUE(p.en_ligne());
    // More than ten pupils at five a page means at least three pages, so the link to the next page
    // has to be followed more than once. Twelve pupils, for example, come as 5, 5 and 2.
    ASSERT_GT(eleves.size(), 10);
    EXPECT_EQ(eleves.size(), premiere["count"].get<qsizetype>());
    EXPECT_EQ(eleves.size(), classe.effectif);
    std::set<QString> uniques;
    for (const Eleve& e : eleves) {
        uniques.insert(e.identifiant);
        EXPECT_FALSE(e.nom_complet.isEmpty());
        EXPECT_FALSE(e.matricule.isEmpty());
        EXPECT_FALSE(e.inscription.isEmpty());
        EXPECT_TRUE(e.sexe == QStringLiteral("F") || e.sexe == QStringLiteral("M"));
    }
    // Catches a page read twice or a pupil served on two pages, which a matching total could hide
    // if another pupil were missing.
    EXPECT_EQ(uniques.size(), static_cast<size_t>(eleves.size()));

    instance.arreter();
    const auto [gardes, hors_ligne] = eleves_de(client, classe, &cache);
    // The stored copy must be the joined list and not just its first page.
    EXPECT_EQ(gardes, eleves);
    EXPECT_FALSE(hors_ligne.en_ligne());
}

TEST_F(Enseignant, l_appel_d_un_jour_vient_des_absences_de_ce_jour) {
    const Classe classe = enseignement(client).first.classes.value(0);
    const QList<Eleve> eleves = eleves_de(client, classe).first;
    // Three pupils are needed: one absent, one late and at least one left present.
    ASSERT_GE(eleves.size(), 3);
    // A past school day of the open year whose roll call holds every pupil of the class, each
    // present (no absence of the seed, no holiday; a day before the year holds nobody).
    QDate debut;
    for (const Json& a : direction.pages(QStringLiteral("/ressources/annees-scolaires/")))
        if (id(a["id"]) == annees().first) debut = QDate::fromString(id(a["date_debut"]).left(10), Qt::ISODate);
    // Stays invalid if the open year was not found or its date could not be read; the search below
    // needs it as its lower bound.
    ASSERT_TRUE(debut.isValid());
    std::set<QString> siens;
    for (const Eleve& e : eleves) siens.insert(e.identifiant);
    QString jour;
    // Walks back from yesterday and stops at the first day that fits, or on reaching the first day
    // of the year, which is not tried.
    for (QDate d = soutien::aujourdhui_a_l_ecole().addDays(-1); d > debut && jour.isEmpty(); d = d.addDays(-1)) {
        // Qt counts Monday as 1 and Sunday as 7, so this skips Saturday and Sunday.
        if (d.dayOfWeek() > 5) continue;
        const QList<LigneAppel> lignes = appel_de(client, classe.identifiant, d.toString(Qt::ISODate)).first.lignes;
        std::set<QString> la;
        // Starts true, so an empty roll call would pass this test alone; the comparison with siens
        // rejects it, since the class has at least three pupils.
        bool presents = true;
        for (const LigneAppel& l : lignes) {
            la.insert(l.eleve);
            presents = presents && l.statut == QStringLiteral("present");
        }
        if (presents && la == siens) jour = d.toString(Qt::ISODate);
    }
    ASSERT_FALSE(jour.isEmpty());
    // Absences and late arrivals are posted to the same resource and differ only by type_absence.
    // The head account writes them, the teacher's client reads the result.
    const auto absence = [&](const Eleve& e, const char* type, const char* statut) {
        direction.envoyer(QStringLiteral("POST"), QStringLiteral("/ressources/absences/"),
                          Json{{"classe", json::utf8(classe.identifiant)},
                               {"eleve", json::utf8(e.identifiant)},
                               {"date", json::utf8(jour)},
                               {"type_absence", type},
                               {"statut", statut}});
    };
    absence(eleves[0], "absence", "justifiee");
    absence(eleves[1], "retard", "non_justifiee");
    const auto [appel, p] = appel_de(client, classe.identifiant, jour, &cache);
    EXPECT_TRUE(p.en_ligne());
    EXPECT_EQ(appel.classe, classe.identifiant);
    EXPECT_EQ(appel.classe_nom, classe.nom);
    EXPECT_EQ(appel.date, jour);
    // Two absences were posted, yet the roll call has a line for every pupil: those without an
    // absence are listed as present.
    ASSERT_EQ(appel.lignes.size(), eleves.size());
    for (const LigneAppel& l : appel.lignes) {
        SCOPED_TRACE(l.nom_complet.toStdString());
        if (l.eleve == eleves[0].identifiant) {
            EXPECT_EQ(l.statut, QStringLiteral("absent"));
            EXPECT_TRUE(l.justifiee);
        } else if (l.eleve == eleves[1].identifiant) {
            EXPECT_EQ(l.statut, QStringLiteral("retard"));
            EXPECT_FALSE(l.justifiee);
        } else {
            EXPECT_EQ(l.statut, QStringLiteral("present"));
        }
    }
    // Another day has no absence of those; a day that is no date is refused with its field.
    for (const LigneAppel& l : appel_de(client, classe.identifiant, QStringLiteral("2020-02-04")).first.lignes)
        EXPECT_EQ(l.statut, QStringLiteral("present"));
    // Well formed but impossible: February 2020 had 29 days.
    try {
        appel_de(client, classe.identifiant, QStringLiteral("2020-02-30"));
        ADD_FAILURE() << "an impossible day was answered";
    } catch (const ErreurApi& e) {
        EXPECT_EQ(e.statut, 400);
        // value() with a default keeps a missing "champs" a failed check instead of an exception.
        EXPECT_TRUE(e.corps.value("champs", Json::object()).contains("date"));
    }
    instance.arreter();
    EXPECT_EQ(appel_de(client, classe.identifiant, jour, &cache).first, appel);
    // That day was read online above, but without the cache, so nothing was stored for it. The
    // stored roll call of another day must not answer in its place.
    EXPECT_THROW(appel_de(client, classe.identifiant, QStringLiteral("2020-02-04"), &cache), HorsLigne);
}

// The lessons of a day of the week in the teacher's timetable.
QList<Creneau> du_jour(const QList<Creneau>& semaine, int jour) {
    // Days count from 0 for Monday to 6 for Sunday, one less than Qt's dayOfWeek(): a Wednesday is
    // 3 for Qt and 2 here. The order of the week is kept.
    QList<Creneau> retenus;
    for (const Creneau& c : semaine)
        if (c.jour == jour) retenus.append(c);
    return retenus;
}

TEST_F(Enseignant, un_dimanche_puis_un_mercredi_il_a_cours_ce_jour) {
    // Monday to Saturday from the weekly slots, whatever the day.
    const QList<Creneau> semaine = emploi_du_temps(client).first;
    for (int jour = 0; jour < 6; ++jour) EXPECT_FALSE(du_jour(semaine, jour).isEmpty()) << jour;
    for (int i = 1; i < semaine.size(); ++i) EXPECT_LE(semaine[i - 1].jour, semaine[i].jour);

    // To the coming Sunday (today when it is one), or the Sunday of the first week that no holiday
    // closes: no lesson is served on a closed day, and a dated change that falls on one goes to
    // the same day of the first week the class has lessons again.
    const QDateTime maintenant = instance.horloge();
    // The clock moves in milliseconds. From a Wednesday (3) it advances 4 days, 345,600,000 ms;
    // from a Sunday (7) it does not move.
    instance.avancer_horloge(qint64(7 - maintenant.date().dayOfWeek()) * 86400 * 1000);
    QDate dimanche;
    QList<Creneau> le_dimanche;
    Json changements;
    // Refills the three variables above at each call, so that after the loop they describe the
    // week last tried. A week is accepted when its Sunday has a lesson and every dated change
    // falls between its Monday and that Sunday.
    const auto semaine_ouverte = [&] {
        dimanche = instance.horloge().date();
        le_dimanche = du_jour(emploi_du_temps(client).first, 6);
        changements = direction.pages(QStringLiteral("/ressources/changements-edt/"));
        if (le_dimanche.isEmpty()) return false;
        for (const Json& c : changements) {
            const QDate date = QDate::fromString(id(c["date"]), Qt::ISODate);
            if (date < dimanche.addDays(-6) || date > dimanche) return false;
        }
        return true;
    };
    // Whole weeks keep the clock on a Sunday. The week is tested before the counter, so the last
    // move is followed by a test too: the starting week and up to six more. If none fits, the
    // checks below fail.
    for (int semaines = 0; !semaine_ouverte() && semaines < 6; ++semaines) instance.avancer_horloge(7LL * 86400 * 1000);
    ASSERT_EQ(dimanche.dayOfWeek(), 7);
    ASSERT_FALSE(le_dimanche.isEmpty());
    EXPECT_FALSE(le_dimanche.first().classe.isEmpty());
    EXPECT_TRUE(le_dimanche.first().debut.has_value());

    // The dated changes of this week, relative to the instance's clock.
    const QDate lundi = dimanche.addDays(-6);
    std::set<std::string> natures;
    bool rattrapage_du_jour = false;
    for (const Json& c : changements) {
        const QDate date = QDate::fromString(id(c["date"]), Qt::ISODate);
        ASSERT_TRUE(date >= lundi && date <= dimanche) << c.dump();
        for (const char* cle : {"id", "reference_client", "classe", "date", "creneau", "nature", "scenario", "matiere",
                                "enseignant", "heure_debut", "heure_fin", "salle", "motif"})
            EXPECT_TRUE(c.contains(cle)) << cle;
        // Nature and scenario are joined, for example "annule/annulation", so that the set below
        // checks the pairs and not two separate lists. An unexpected pair fails as surely as a
        // missing one.
        natures.insert(c["nature"].get<std::string>() + "/" + c["scenario"].get<std::string>());
        EXPECT_FALSE(id(c["classe_nom"]).isEmpty());
        EXPECT_NE(id(c["scenario_libelle"]), id(c["scenario"]));  // a label of its own
        // The added lesson must fall on the Sunday itself, so that the teacher has a lesson on the
        // day the clock shows.
        if (date == dimanche && c["nature"] == "ajoute") rattrapage_du_jour = true;
    }
    EXPECT_EQ(natures, (std::set<std::string>{"annule/annulation", "modifie/remplacement", "ajoute/rattrapage"}));
    EXPECT_TRUE(rattrapage_du_jour);

    // Three days later, a Wednesday: the changes moved with the clock.
    instance.avancer_horloge(3LL * 86400 * 1000);
    ASSERT_EQ(instance.horloge().date().dayOfWeek(), 3);
    const QList<Creneau> mercredi = emploi_du_temps(client).first;
    EXPECT_FALSE(du_jour(mercredi, 2).isEmpty());
    // Every change is now dated after the Sunday just left, so none of the earlier dates remains.
    for (const Json& c : direction.pages(QStringLiteral("/ressources/changements-edt/")))
        EXPECT_GT(QDate::fromString(id(c["date"]), Qt::ISODate), dimanche) << c.dump();

    // The head account gets the whole school's slots, the teacher's among them.
    direction.ecole = ecole;
    // Read at the same clock position as mercredi; after a further move the dated changes could
    // differ and the slots would no longer compare equal.
    const QList<Creneau> ecole_entiere = emploi_du_temps(direction).first;
    EXPECT_GT(ecole_entiere.size(), mercredi.size());
    for (const Creneau& c : mercredi) EXPECT_TRUE(ecole_entiere.contains(c)) << c.identifiant.toStdString();
}

}  // namespace
