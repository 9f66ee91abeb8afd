// CTest label: noms_du_congo_et_du_tchad
// People as the registers of « Complexe scolaire Mont Amba — Kinshasa » and « Lycée Al-Nour —
// N'Djamena » write them, on every road that makes a family account or a staff member (the pupil
// import under a plain header and under « Nom et prénom du tuteur », a pupil created through the
// API with `tuteur_nom`, the parents import, the staff import): the post-name kept with the
// surname, the given name last, a tie and the whole name after it with the surname, Chad's titles
// no given name, and the sibling whose guardian is written otherwise in the same family. Then a
// Kinshasa parents list whose numbers end as a Lomé family's and as each other's, Congolese lists
// of three columns and of one imported twice with homonyms born the same day, and a second list
// that leaves a child out and gives his guardian a new number. Each expectation is read back from
// the rows the API holds.
#include "noyau/synchro/tuteurs_d_une_ecole.h"
#include "regles/importation/importation_personnel.h"
#include "soutien/ecoles_du_congo_et_du_tchad.h"

namespace {

using namespace tuteurs_essai;
using soutien::EcolesDuCongoEtDuTchad;

// Under a header that names no order, and through the API.
const Tuteur DU_REGISTRE[] = {
    {"Ilunga wa Ilunga Patrice", "ILUNGA Patrice", "Patrice", "Ilunga wa Ilunga", "CD"},
    {"KABASELE MBUYI Jean-Pierre", "Kabasele Mbuyi Jean-Pierre", "Jean-Pierre", "Kabasele Mbuyi", "CD"},
    {"Mbuyi Kabasele Trésor", "MBUYI KABASELE Trésor", "Trésor", "Mbuyi Kabasele", "CD"},
    {"NGALULA MUJINGA épse KALONJI MUTOMBO", "NGALULA MUJINGA", "Mujinga", "Ngalula épse Kalonji Mutombo", "CD"},
    {"Mme NSIMBA MAKIESE épouse LUTETE Odette", "Odette NSIMBA MAKIESE", "Odette", "Nsimba Makiese épouse Lutete",
     "CD"},
    {"lukusa tshibanda marie-claire", "LUKUSA TSHIBANDA Marie-Claire", "Marie-Claire", "Lukusa Tshibanda", "CD"},
    {"Hadjé Fatimé Ahmat", "Fatimé AHMAT", "Fatimé", "Ahmat", "TD"},
    {"Al-Hadj Moussa ALI", "Moussa Ali", "Moussa", "Ali", "TD"},
    {"El-Hadj Mahamat Saleh ABAKAR", "Mahamat Saleh ABAKAR", "Mahamat Saleh", "Abakar", "TD"},
    {"Alhadj Brahim OUMAR", "Elhadj Brahim Oumar", "Brahim", "Oumar", "TD"},
    {"HADJE ACHTA YOUSSOUF", "Achta Youssouf", "Achta", "Youssouf", "TD"},
    {"ABAKAR Achta épouse MAHAMAT SALEH", "Achta ABAKAR", "Achta", "Abakar épouse Mahamat Saleh", "TD"},
};

// Under a header that puts the surname first, without capitals.
const Tuteur NOM_D_ABORD[] = {
    {"Ilunga wa Ilunga Patrice", "Ilunga Patrice", "Patrice", "Ilunga wa Ilunga", "CD"},
    {"Lukusa Tshibanda Marie-Claire", "lukusa tshibanda marie-claire", "Marie-Claire", "Lukusa Tshibanda", "CD"},
    {"Ngalula Mujinga épse Kalonji Mutombo Thérèse", "Ngalula Mujinga Thérèse", "Thérèse",
     "Ngalula Mujinga épse Kalonji Mutombo", "CD"},
    {"Ahmat Hadjé Fatimé", "Ahmat Fatimé", "Fatimé", "Ahmat", "TD"},
    {"Ali Al-Hadj Moussa", "Ali Moussa", "Moussa", "Ali", "TD"},
};

enum class Ville { Kinshasa, Ndjamena };
const Ville VILLES[] = {Ville::Kinshasa, Ville::Ndjamena};

const char* nom_de(Ville v) {
    return v == Ville::Kinshasa ? EcolesDuCongoEtDuTchad::KINSHASA : EcolesDuCongoEtDuTchad::NDJAMENA;
}

// The school, its numbers as its office writes them: ten digits with the trunk « 0 » in Kinshasa
// (« 0812 … »), eight in N'Djamena (« 66 … »).
Ecole de_la_ville(const soutien::InstanceDemo& instance, Ville v) {
    const EcolesDuCongoEtDuTchad& s = soutien::creer_ecoles_du_congo_et_du_tchad(instance);
    const soutien::EcoleDuPays& e = v == Ville::Kinshasa ? s.kinshasa : s.ndjamena;
    const QString debut = v == Ville::Kinshasa ? u("0812 ") : u("66 ");
    return {
        e.ecole, e.annee, e.classe, e.classe_nom, v == Ville::Kinshasa ? u("CD") : u("TD"), [debut](int chemin, int i) {
            return debut + u("%1%2 %3 %4").arg(chemin).arg(i / 10).arg(10 + i % 10).arg(40 + chemin);
        }};
}

Ecole de_l_ecole(const soutien::EcoleDuPays& e) {
    return {e.ecole, e.annee, e.classe, e.classe_nom, {}, [](int, int) { return QString(); }};
}

// The staff import under `entete`: each name of the table one member of staff, read back.
void par_l_import_du_personnel(Poste& p, const QString& entete, const std::vector<Tuteur>& table, int chemin) {
    p.tirees << u("postes") << u("personnel");
    p.tirer();
    const QString poste = valeurs::texte_de(p.miroir.lister(u("postes")).front(), "nom");
    QList<Rangee> lignes;
    for (std::size_t i = 0; i < table.size(); ++i)
        lignes << Rangee{u(table[i].ecrit), p.e.numero(chemin, static_cast<int>(i)), poste, 90000LL};
    importation::Connu connu(p.miroir, p.e.ecole);
    importation::MoteurPersonnel moteur(connu, p.e.annee);
    importation::Lecture lecture = p.lire(moteur, {entete, u("Téléphone"), u("Poste"), u("Salaire")},
                                          {u("nom_complet"), u("telephone"), u("poste"), u("salaire_mensuel")}, lignes);
    ASSERT_EQ(lecture.lignes.size(), lignes.size());
    for (const importation::LigneLue& l : lecture.lignes)
        EXPECT_EQ(l.statut, importation::CREER) << l.numero << " " << l.message().toStdString();
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    importation::executer(moteur, lecture, ecrivain.fonction(), {}, {});
    EXPECT_EQ(p.file.nombre(), 0);
    std::map<QString, Json> par_numero;
    for (const Json& l : soutien::toutes(p.client, u("personnel")))
        if (valeurs::texte_de(l, "ecole") == p.e.ecole) par_numero[chiffres_de(valeurs::texte_de(l, "telephone"))] = l;
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].ecrit);
        // The stored number is the typed one with the country's code in front, its trunk 0 off.
        QString national = chiffres_de(p.e.numero(chemin, static_cast<int>(i)));
        if (national.startsWith(QLatin1Char('0'))) national.remove(0, 1);
        const auto it = par_numero.find((p.e.region == u("CD") ? u("243") : u("235")) + national);
        ASSERT_TRUE(it != par_numero.end());
        EXPECT_EQ(it->second["prenom"], table[i].prenom);
        EXPECT_EQ(it->second["nom"], table[i].nom);
    }
}

// A list imported through the pupil engine with `entetes` for `cles`: the lines' verdicts before
// the run, and the pupils' ids in the order of the rows.
struct Importe {
    QStringList statuts, ids;
};

Importe importer(Poste& p, const QStringList& entetes, const QStringList& cles, const QList<Rangee>& rangees,
                 const QString& action = {}) {
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    importation::Connu connu(p.miroir, p.e.ecole);
    importation::MoteurEleves moteur(connu, p.e.annee);
    importation::Lecture lecture = p.lire(moteur, entetes, cles, rangees);
    Importe r;
    for (const importation::LigneLue& l : lecture.lignes) {
        r.statuts << l.statut;
        EXPECT_TRUE(l.erreurs.isEmpty()) << l.numero << " " << l.message().toStdString();
    }
    importation::executer(moteur, lecture, ecrivain.fonction(), {}, action);
    EXPECT_EQ(p.file.nombre(), 0);
    for (const importation::LigneLue& l : lecture.lignes)
        r.ids << (l.cible ? valeurs::texte_de(*l.cible, "id") : valeurs::texte_de(l.plan, "identifiant"));
    p.tirer();
    return r;
}

std::map<QString, Json> par_id(Poste& p, const QString& ressource) {
    std::map<QString, Json> r;
    for (const Json& l : soutien::toutes(p.client, ressource)) r[valeurs::texte_de(l, "id")] = l;
    return r;
}

}  // namespace

TEST(FamillesDuCongoEtDuTchad, LImportDesElevesSousLesDeuxOrdres) {
    for (const Ville v : VILLES) {
        SCOPED_TRACE(nom_de(v));
        Poste p([v](const soutien::InstanceDemo& i) { return de_la_ville(i, v); });
        {
            SCOPED_TRACE("Nom du tuteur");
            par_l_import_des_eleves(p, u("Nom du tuteur"), p.du_pays(DU_REGISTRE), 1);
        }
        SCOPED_TRACE("Nom et prénom du tuteur");
        par_l_import_des_eleves(p, u("Nom et prénom du tuteur"), p.du_pays(NOM_D_ABORD), 2);
    }
}

TEST(FamillesDuCongoEtDuTchad, LApiEtSonTuteurNom) {
    for (const Ville v : VILLES) {
        SCOPED_TRACE(nom_de(v));
        Poste p([v](const soutien::InstanceDemo& i) { return de_la_ville(i, v); });
        par_l_api(p, p.du_pays(DU_REGISTRE), 3);
    }
}

TEST(FamillesDuCongoEtDuTchad, LImportDesParentsEtDuPersonnel) {
    // A header that names no order reads a Kinshasa name in the register's order; N'Djamena's
    // office puts the given names first, as its header says.
    for (const Ville v : VILLES) {
        SCOPED_TRACE(nom_de(v));
        const bool kinshasa = v == Ville::Kinshasa;
        const auto poste = [v](const soutien::InstanceDemo& i) { return de_la_ville(i, v); };
        {
            Poste p(poste);
            SCOPED_TRACE("Nom et prénom du parent");
            par_l_import_des_parents(p, u("Nom et prénom du parent"), p.du_pays(NOM_D_ABORD), 4);
        }
        {
            Poste p(poste);
            const QString entete = kinshasa ? u("Parent") : u("Prénom et nom du parent");
            SCOPED_TRACE(entete.toStdString());
            par_l_import_des_parents(p, entete, p.du_pays(DU_REGISTRE), 5);
        }
        {
            Poste p(poste);
            SCOPED_TRACE("Nom et prénom");
            par_l_import_du_personnel(p, u("Nom et prénom"), p.du_pays(NOM_D_ABORD), 6);
        }
        Poste p(poste);
        const QString entete = kinshasa ? u("Agent") : u("Prénom et nom");
        SCOPED_TRACE(entete.toStdString());
        par_l_import_du_personnel(p, entete, p.du_pays(DU_REGISTRE), 7);
    }
}

TEST(FamillesDuCongoEtDuTchad, LesNumerosQuiFinissentPareil) {
    // Kinshasa's office, whose workstation also holds the group's Lomé school: a Lomé widow at
    // « +228 92 34 56 78 », her child's family made through the API.
    Poste p([](const soutien::InstanceDemo& i) {
        return de_l_ecole(soutien::creer_ecoles_du_congo_et_du_tchad(i).kinshasa);
    });
    const soutien::EcoleDuPays& lome = soutien::creer_ecoles_du_congo_et_du_tchad(p.instance).lome;
    const auto r = p.instance.appeler(u("POST"), u("/ressources/eleves/"),
                                      Json{{"prenom", "Komi"},
                                           {"nom", "Kpodar"},
                                           {"sexe", "M"},
                                           {"date_naissance", "2013-03-04"},
                                           {"classe", json::utf8(lome.classe)},
                                           {"annee_scolaire", json::utf8(lome.annee)},
                                           {"ecole", json::utf8(lome.ecole)},
                                           {"tuteur_nom", "Veuve Ablavi KPODAR"},
                                           {"tuteur_telephone", "+228 92 34 56 78"}},
                                      p.instance.jeton());
    ASSERT_TRUE(r.statut == 200 || r.statut == 201) << r.corps.toStdString();
    const QString enfant_lome = valeurs::texte_de(r.json, "id");
    p.client.ecole = lome.ecole;
    p.tirer();
    ASSERT_EQ(p.familles_de(enfant_lome).size(), 1u);
    const Json veuve = p.familles_de(enfant_lome).front();
    EXPECT_EQ(veuve["nom"], "Kpodar");
    // Kinshasa's parents list: two fathers whose numbers differ by the operator's digit only, and
    // whose last eight digits are the widow's.
    p.client.ecole = p.e.ecole;
    const QString a = p.creer_eleve(u("Trésor")), b = p.creer_eleve(u("Grâce"));
    p.tirer();
    importation::Connu connu(p.miroir, p.e.ecole);
    bool veuve_au_miroir = false;
    for (const Json& parent : connu.lister(u("parents"), false))
        veuve_au_miroir = veuve_au_miroir || valeurs::texte_de(parent, "id") == valeurs::texte_de(veuve, "id");
    EXPECT_TRUE(veuve_au_miroir) << "le poste ne tient pas le compte de Lomé : l'essai ne dit rien";
    std::map<QString, QString> matricules;
    for (const Json& el : soutien::toutes(p.client, u("eleves")))
        matricules[valeurs::texte_de(el, "id")] = valeurs::texte_de(el, "matricule");
    const QList<Rangee> lignes{{u("KABASELE MBUYI Jean-Pierre"), u("089 234 5678"), matricules[a]},
                               {u("MUKENDI KABONGO Albert"), u("099 234 5678"), matricules[b]}};
    importation::MoteurParents moteur(connu, p.e.annee);
    importation::Lecture lecture = p.lire(moteur, {u("Noms du parent"), u("Téléphone"), u("Enfants")},
                                          {u("nom_complet"), u("telephone"), u("enfants")}, lignes);
    ASSERT_EQ(lecture.lignes.size(), 2);
    for (const importation::LigneLue& l : lecture.lignes)
        EXPECT_EQ(l.statut, importation::CREER) << l.numero << " " << l.message().toStdString();
    importation::Ecrivain ecrivain(p.client, p.file, p.miroir);
    importation::executer(moteur, lecture, ecrivain.fonction(), {}, {});
    EXPECT_EQ(p.file.nombre(), 0);

    // Each father his own account of Kinshasa at his whole number, the widow's untouched.
    struct Pere {
        QString enfant;
        const char *prenom, *nom, *chiffres;
    };
    for (const Pere& pere : {Pere{a, "Jean-Pierre", "Kabasele Mbuyi", "243892345678"},
                             Pere{b, "Albert", "Mukendi Kabongo", "243992345678"}}) {
        SCOPED_TRACE(pere.nom);
        const std::vector<Json> f = p.familles_de(pere.enfant);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0]["prenom"], pere.prenom);
        EXPECT_EQ(f[0]["nom"], pere.nom);
        EXPECT_EQ(valeurs::texte_de(f[0], "ecole"), p.e.ecole);
        EXPECT_EQ(chiffres_de(valeurs::texte_de(f[0], "telephone")), u(pere.chiffres));
    }
    p.client.ecole = lome.ecole;
    for (const Json& f : soutien::toutes(p.client, u("parents")))
        if (valeurs::texte_de(f, "id") == valeurs::texte_de(veuve, "id")) {
            EXPECT_EQ(f["enfants"], Json::array({json::utf8(enfant_lome)}));
            EXPECT_EQ(chiffres_de(valeurs::texte_de(f, "telephone")), u("22892345678"));
        }
}

TEST(FamillesDuCongoEtDuTchad, DeuxListesCongolaisesDeuxFois) {
    Poste p([](const soutien::InstanceDemo& i) {
        return de_l_ecole(soutien::creer_ecoles_du_congo_et_du_tchad(i).kinshasa);
    });
    // Surname, post-name, given name; two Émile Kapinga of other post-names born the same day, and
    // two Grâce Mukendi Kabongo of one whole name born the same day, of two families.
    struct Enfant {
        const char *nom, *post_nom, *prenom, *tuteur, *telephone;
        const char* nom_attendu;
    };
    const Enfant ENFANTS[] = {
        {"KAPINGA", "MBALA", "Émile", "KAPINGA Jean", "0815 11 22 33", "Kapinga Mbala"},
        {"KAPINGA", "TSHIBANDA", "Émile", "TSHIBANDA Albert", "0815 11 22 44", "Kapinga Tshibanda"},
        {"MUKENDI", "KABONGO", "Grâce", "MUKENDI Paul", "0815 11 22 55", "Mukendi Kabongo"},
        {"MUKENDI", "KABONGO", "Grâce", "KABONGO Pierre", "0815 11 22 66", "Mukendi Kabongo"},
        {"Kabasele", "Mbuyi", "Trésor", "Ilunga wa Ilunga Patrice", "0815 11 22 77", "Kabasele Mbuyi"},
        {"NGALULA", "", "Béatrice", "NGALULA MUJINGA épse KALONJI MUTOMBO", "0815 11 22 88", "Ngalula"},
    };
    QList<Rangee> trois, une;
    for (const Enfant& e : ENFANTS) {
        trois << Rangee{u(e.nom),        u(e.post_nom), u(e.prenom), u("M"),
                        u("03/04/2010"), p.e.classe,    u(e.tuteur), u(e.telephone)};
        const QString noms = QString(u(e.nom) + u(" ") + u(e.post_nom)).simplified() + u(" ") + u(e.prenom);
        une << Rangee{noms, u("M"), u("03/04/2010"), p.e.classe, u(e.tuteur), u(e.telephone)};
    }
    const QStringList entetes_trois{u("Nom"),   u("Post-nom"), u("Prénom"), u("Sexe"),
                                    u("Né le"), u("Classe"),   u("Tuteur"), u("Téléphone du tuteur")};
    const QStringList cles_trois{u("nom"),    u("post_nom"),   u("prenom"),          u("sexe"), u("date_naissance"),
                                 u("classe"), u("tuteur_nom"), u("tuteur_telephone")};
    const QStringList entetes_une{u("Noms"), u("Sexe"), u("Né le"), u("Classe"), u("Tuteur"), u("Téléphone du tuteur")};
    const QStringList cles_une{u("nom_complet"), u("sexe"),       u("date_naissance"),
                               u("classe"),      u("tuteur_nom"), u("tuteur_telephone")};
    // The headers are recognised as they are.
    const importation::Association trois_lues = tableur::associer(entetes_trois, tableur::ELEVES());
    for (int i = 0; i < cles_trois.size(); ++i) EXPECT_EQ(trois_lues.value(i), cles_trois[i]) << i;
    const importation::Association une_lue = tableur::associer(entetes_une, tableur::ELEVES());
    for (int i = 0; i < cles_une.size(); ++i) EXPECT_EQ(une_lue.value(i), cles_une[i]) << i;

    const Importe premier = importer(p, entetes_trois, cles_trois, trois);
    for (const QString& s : premier.statuts) EXPECT_EQ(s, importation::CREER);
    QSet<QString> distincts(premier.ids.begin(), premier.ids.end());
    EXPECT_EQ(distincts.size(), std::size(ENFANTS)) << "deux enfants pris pour un";
    const auto verifier_les_noms = [&](const QStringList& ids) {
        const std::map<QString, Json> eleves = par_id(p, u("eleves"));
        for (std::size_t i = 0; i < std::size(ENFANTS); ++i) {
            SCOPED_TRACE(ENFANTS[i].nom_attendu);
            const auto it = eleves.find(ids[static_cast<qsizetype>(i)]);
            ASSERT_TRUE(it != eleves.end());
            EXPECT_EQ(it->second["nom"], ENFANTS[i].nom_attendu);
            EXPECT_EQ(valeurs::texte_de(it->second, "prenom"), u(ENFANTS[i].prenom));
        }
        std::size_t a_moi = 0;
        for (const auto& [id, e] : eleves) a_moi += valeurs::texte_de(e, "ecole") == p.e.ecole;
        EXPECT_EQ(a_moi, std::size(ENFANTS)) << "un enfant proposé de nouveau";
    };
    verifier_les_noms(premier.ids);
    // Each list again, and the other list: every line its own child, already there.
    for (const bool trois_colonnes : {true, false, false, true}) {
        SCOPED_TRACE(trois_colonnes ? "trois colonnes" : "une colonne « Noms »");
        const Importe encore = trois_colonnes
                                   ? importer(p, entetes_trois, cles_trois, trois, importation::METTRE_A_JOUR)
                                   : importer(p, entetes_une, cles_une, une, importation::METTRE_A_JOUR);
        for (const QString& s : encore.statuts) EXPECT_EQ(s, importation::DOUBLON);
        EXPECT_EQ(encore.ids, premier.ids);
        verifier_les_noms(encore.ids);
    }
}

TEST(FamillesDuCongoEtDuTchad, UnEnfantLaisseDeCoteEtUnNouveauNumero) {
    for (const Ville v : VILLES) {
        SCOPED_TRACE(nom_de(v));
        Poste p([v](const soutien::InstanceDemo& i) { return de_la_ville(i, v); });
        const QString ancien = p.e.numero(8, 1), nouveau = p.e.numero(8, 2), autre = p.e.numero(8, 3);
        const char* tuteur = v == Ville::Kinshasa ? "Ilunga wa Ilunga Patrice" : "Al-Hadj Moussa ALI";
        // Three children of one guardian and a child of another family.
        const QStringList ids =
            p.importer(u("Nom du tuteur"),
                       {p.rangee(u("Aîné"), u(tuteur), ancien), p.rangee(u("Cadet"), u(tuteur), ancien),
                        p.rangee(u("Benjamin"), u(tuteur), ancien), p.rangee(u("Voisin"), u("Mbuyi Trésor"), autre)});
        ASSERT_EQ(ids.size(), 4);
        // The second list leaves the youngest out and gives the guardian his new number.
        p.importer(u("Nom du tuteur"),
                   {p.rangee(u("Aîné"), u(tuteur), nouveau), p.rangee(u("Cadet"), u(tuteur), nouveau),
                    p.rangee(u("Voisin"), u("Mbuyi Trésor"), autre)},
                   importation::METTRE_A_JOUR);
        // Every pupil's row names the number of his one family.
        const std::map<QString, Json> eleves = par_id(p, u("eleves"));
        std::set<QString> familles;
        for (int i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(i);
            const std::vector<Json> f = p.familles_de(ids[i]);
            ASSERT_EQ(f.size(), 1u) << "une famille, pas deux";
            const auto e = eleves.find(ids[i]);
            ASSERT_TRUE(e != eleves.end());
            EXPECT_EQ(chiffres_de(valeurs::texte_de(e->second, "tuteur_telephone")),
                      chiffres_de(valeurs::texte_de(f[0], "telephone")));
            if (i < 3) familles.insert(valeurs::texte_de(f[0], "id"));
            if (i < 3) {
                EXPECT_TRUE(chiffres_de(valeurs::texte_de(f[0], "telephone")).endsWith(chiffres_de(nouveau).mid(1)));
            }
        }
        EXPECT_EQ(familles.size(), 1u);
    }
}
