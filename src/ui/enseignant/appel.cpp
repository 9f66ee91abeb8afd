#include "ui/enseignant/appel.h"

#include "api/annees.h"
#include "api/client.h"
#include "api/envoi.h"
#include "regles/emploi/conges.h"
#include "regles/emploi/fermetures.h"
#include "regles/presents.h"
#include "regles/sejour.h"
#include "socle/erreurs.h"
#include "socle/horloge.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "stockage/miroir.h"
#include "synchro/appel_hors_ligne.h"
#include "ui/enseignant/fiche_lue.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/modale.h"
#include "ui/kit/role.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace appel {

using api::enseignant::Appel;
using api::enseignant::LigneAppel;
using api::etablissement::ClasseBreve;

const QStringList& COLONNES() {
    static const QStringList c{QStringLiteral("Élève"), QStringLiteral("Matricule"), QStringLiteral("Statut"),
                               QStringLiteral("Justificatif")};
    return c;
}

QString identifiant_operation(const QString& classe, const QString& jour) {
    return QStringLiteral("appel:") + classe + QLatin1Char(':') + jour;
}

QString compter(const QList<LigneAppel>& lignes) {
    long long p = 0, r = 0, a = 0;
    for (const LigneAppel& l : lignes) {
        if (l.statut == QLatin1String("present"))
            ++p;
        else if (l.statut == QLatin1String("retard"))
            ++r;
        else if (l.statut == QLatin1String("absent"))
            ++a;
    }
    const auto morceau = [](long long n, const char* mot) {
        return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(mot) +
               (n > 1 ? QStringLiteral("s") : QString());
    };
    QStringList morceaux{morceau(p, "présent")};
    if (r > 0) morceaux << morceau(r, "retard");
    if (a > 0) morceaux << morceau(a, "absent");
    return morceaux.join(QStringLiteral(" · "));
}

QString bilan_de_cloture(const QString& classe_nom, long long n, const QList<LigneAppel>& lignes) {
    // The rows made are the late and the absent of the roll call when their count is that of
    // the close: each is told as what it is.
    long long retards = 0, absents = 0;
    for (const LigneAppel& l : lignes) {
        retards += l.statut == QLatin1String("retard");
        absents += l.statut == QLatin1String("absent");
    }
    if (n > 0 && retards + absents == n) return bilan_de_cloture(classe_nom, retards, absents, lignes);
    return bilan_de_cloture(classe_nom, 0, n, lignes);
}

QString bilan_de_cloture(const QString& classe_nom, long long retards, long long absences,
                         const QList<LigneAppel>& lignes) {
    const QString debut = QStringLiteral("Appel clôturé pour ") + classe_nom + QStringLiteral(" : ");
    if (retards > 0 || absences > 0) {
        const auto s = [](long long k) { return k > 1 ? QStringLiteral("s") : QString(); };
        QStringList morceaux;
        if (retards > 0) morceaux << QString::number(retards) + QStringLiteral(" retard") + s(retards);
        if (absences > 0) morceaux << QString::number(absences) + QStringLiteral(" absence") + s(absences);
        // The participle agrees with what it counts: late arrivals and absences together, in the
        // masculine plural.
        const QString accord = retards > 0 && absences > 0 ? QStringLiteral(" enregistrés")
                               : retards > 0               ? QStringLiteral(" enregistré") + s(retards)
                                                           : QStringLiteral(" enregistrée") + s(absences);
        return debut + morceaux.join(QStringLiteral(" et ")) + accord + QStringLiteral(".");
    }
    // Nothing new: the absences were there before this close (a close made again).
    long long manquants = 0;
    for (const LigneAppel& l : lignes) manquants += l.statut != QLatin1String("present");
    if (manquants == 0) return debut + QStringLiteral("classe au complet.");
    QStringList morceaux = compter(lignes).split(QStringLiteral(" · "));
    morceaux.removeFirst();  // the present
    return debut + morceaux.join(QStringLiteral(" · ")) + QStringLiteral(", déjà enregistré") +
           (manquants > 1 ? QStringLiteral("s.") : QStringLiteral("."));
}

namespace {

const QString EN_ATTENTE = QStringLiteral(" · appel gardé sur ce poste, en attente du réseau");

// Where a roll call's draft is kept in the read cache: a path no read of the server uses.
QString chemin_du_brouillon(const QString& classe, const QString& jour) {
    return QStringLiteral("/brouillons/appel/") + classe + QLatin1Char('/') + jour + QLatin1Char('/');
}

}  // namespace

namespace {

QLabel* discrete(const QString& texte) {
    auto* l = new QLabel(texte);
    l->setProperty("role", QStringLiteral("discret"));
    return l;
}

// The classes of a teacher, as a chooser lists them.
QList<ClasseBreve> classes_de(const api::enseignant::Enseignement& e) {
    QList<ClasseBreve> r;
    for (const auto& c : e.classes) r.append(ClasseBreve{.identifiant = c.identifiant, .nom = c.nom, .ecole = c.ecole});
    return r;
}

Json en_objet(const LigneAppel& l) {
    return Json{{"eleve", json::utf8(l.eleve)},
                {"nom_complet", json::utf8(l.nom_complet)},
                {"matricule", json::utf8(l.matricule)},
                {"statut", json::utf8(l.statut)},
                {"justifiee", l.justifiee},
                {"nom", json::utf8(l.nom)},
                {"prenom", json::utf8(l.prenom)}};
}

}  // namespace

EcranAppel::EcranAppel(api::client::ClientApi* client_, const capacites::Capacites* capacites_, cache::Cache* cache_,
                       QWidget* parent)
    : ecran::EcranMetier(TITRE, client_, capacites_, cache_, parent) {
    auto* barre = new QHBoxLayout;
    barre->setSpacing(10);
    barre->addWidget(discrete(QStringLiteral("Classe")));
    choix_classe_ = new selecteur::Selecteur(nullptr, QStringLiteral("Classe…"));
    choix_classe_->au_contenu(12);
    connect(choix_classe_, &QComboBox::currentIndexChanged, this, [this] { relire(); });
    barre->addWidget(choix_classe_);
    barre->addWidget(discrete(QStringLiteral("Jour")));
    choix_jour = new gestes_champs::ChampDuJour(jour_de_l_ecole::aujourdhui(*horloge));
    choix_jour->setCalendarPopup(true);
    choix_jour->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    // The arrows go from day to day across months; typed digits write the day (a click readies its
    // first section, a whole typed date is taken);
    // the roll call is read again once the day is whole (Return, the field left, a pause), never
    // on a day the keys pass through, online or not.
    gestes_champs::saisir_apres_un_clic(choix_jour);
    gestes_champs::lire_la_date_tapee(choix_jour);
    choix_jour->setKeyboardTracking(false);
    gestes_champs::lire_la_date_entiere(choix_jour, [this] {
        if (!_remplissage) _jour_choisi = true;
        relire();
    });
    barre->addWidget(choix_jour, 0);
    barre->addStretch(1);
    bouton_tous = new QPushButton(QStringLiteral("Tous présents"));
    bouton_tous->setProperty("role", QStringLiteral("discret"));
    connect(bouton_tous, &QPushButton::clicked, this, [this] { tous_presents(); });
    barre->addWidget(bouton_tous);
    bouton_cloturer = new QPushButton(QStringLiteral("Clôturer l'appel"));
    role::poser(bouton_cloturer, role::PRINCIPAL);
    connect(bouton_cloturer, &QPushButton::clicked, this, [this] { cloturer(); });
    barre->addWidget(bouton_cloturer);
    corps->addLayout(barre);

    tableau = new QTableWidget(0, 4);
    tableau::habiller(tableau, COLONNES());
    fiche_lue::brancher(tableau, *this, fiche, [this](int rang) -> std::optional<fiche_lue::Eleve> {
        if (!appel || rang < 0 || rang >= appel->lignes.size()) return std::nullopt;
        const LigneAppel& l = appel->lignes.at(rang);
        return fiche_lue::Eleve{.identifiant = l.eleve,
                                .nom_complet = l.nom_complet,
                                .matricule = l.matricule,
                                .nom = l.nom,
                                .prenom = l.prenom};
    });
    corps->addWidget(tableau, 1);
    tableau->installEventFilter(this);
    compte = new QLabel;
    compte->setObjectName(QStringLiteral("SousTitre"));
    corps->addWidget(compte);
}

void EcranAppel::peupler(const ecran::Demande&) {
    api::enseignant::Provenance provenance;
    try {
        auto [liste, total, p] = api::etablissement::classes_etablissement(*client, cache);
        classes_ = liste;
        provenance = p;
    } catch (const ErreurApi&) {
        // The server decides who receives the school office's list: a teacher reads his own.
        auto [e, p] = api::enseignant::enseignement(*client, cache);
        classes_ = classes_de(e);
        provenance = p;
    } catch (const HorsLigne&) {
        // The school office's list is refused to a teacher, and a refusal is never kept: offline,
        // what this workstation kept is the teacher's own list.
        auto [e, p] = api::enseignant::enseignement(*client, cache);
        classes_ = classes_de(e);
        provenance = p;
    }
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle(*horloge));
    const QString choisie = choix_classe_->currentIndex() >= 0 ? choix_classe_->currentData().toString() : QString();
    _remplissage = true;
    // Today is the screen's clock's until a day is chosen.
    if (!_jour_choisi) choix_jour->setDate(jour_de_l_ecole::aujourdhui(*horloge));
    choix_classe_->clear();
    for (const ClasseBreve& c : std::as_const(classes_)) choix_classe_->addItem(c.libelle(), c.identifiant);
    // Read again (F5), the roll call stays on the class chosen.
    if (const int rang = choix_classe_->findData(choisie); !choisie.isEmpty() && rang >= 0)
        choix_classe_->setCurrentIndex(rang);
    _remplissage = false;
    if (provenance.en_ligne()) _garder_les_classes();
    if (!classes_.isEmpty()) {
        relire();
    } else {
        tableau->setRowCount(0);
        compte->clear();
        dire(QString());
        preciser(QStringLiteral("Aucune classe à appeler."));
    }
}

void EcranAppel::_garder_les_classes() {
    if (!miroir) return;
    const QString aujourdhui = jour_de_l_ecole::aujourdhui(*horloge).toString(QStringLiteral("yyyy-MM-dd"));
    QStringList ids;
    for (const ClasseBreve& c : std::as_const(classes_)) ids << c.identifiant;
    synchro::garder_ces_classes(*client, miroir, cache, ids, aujourdhui);
}

std::optional<ClasseBreve> EcranAppel::classe() const {
    const int i = choix_classe_->currentIndex();
    if (i < 0 || i >= classes_.size()) return std::nullopt;
    return classes_.at(i);
}

QString EcranAppel::jour() const { return choix_jour->date().toString(QStringLiteral("yyyy-MM-dd")); }

QString EcranAppel::_jour_lisible() const { return choix_jour->date().toString(QStringLiteral("dd/MM/yyyy")); }

void EcranAppel::_sans_donnees(const ClasseBreve& c) {
    _lu_sans_reseau = true;
    tableau->setRowCount(0);
    compte->clear();
    Q_EMIT reseau(false, ecran::AUCUNE_DONNEE);
    preciser(c.libelle() + QStringLiteral(" · ") + _jour_lisible() +
             QStringLiteral(" · sans réseau, et cette classe n'a jamais été lue sur ce poste"));
    bouton_cloturer->setEnabled(false);
}

void EcranAppel::relire() {
    if (_remplissage) return;
    const std::optional<ClasseBreve> c = classe();
    if (!c) return;
    const QString j = jour();
    // The statuses marked on the roll call on show wait as its draft, given back when that roll
    // call is read again (at once for the same class and day, else when the person comes back
    // to it); only a reload the person confirmed lets them go.
    if (appel && !std::exchange(laisser_les_statuts_, false))
        _garder_le_brouillon_de_l_appel_montre();
    else if (appel && cache && client && !classe_montree_.isEmpty())
        // Let go by a reload the person confirmed: no draft of them either.
        cache->poser(client->racine(), chemin_du_brouillon(classe_montree_, jour_montre_), Json::object(),
                     client->ecole);
    appel.reset();
    bases_.clear();
    // Another class or day: none of its pupils was clicked or reached yet.
    if (c->identifiant != classe_montree_ || j != jour_montre_) tableau->setCurrentCell(-1, -1);
    classe_montree_ = c->identifiant;
    jour_montre_ = j;
    // What was said of the class before is not said of this one.
    dire(QString());
    bouton_cloturer->setToolTip(QString());
    const QString ecole = client->ecole;
    if (const std::optional<Json> conge =
            fermetures::Fermetures(miroir, ecole).pour_la_classe(c->identifiant, choix_jour->date())) {
        _ferme(*c, *conge);
        return;
    }
    std::optional<Appel> lu;
    std::optional<api::enseignant::Provenance> provenance;
    try {
        auto [a, p] = api::enseignant::appel_de(*client, c->identifiant, j, cache);
        lu = a;
        provenance = p;
        if (p.en_ligne()) {
            QList<api::enseignant::Eleve> eleves;
            for (const LigneAppel& l : a.lignes)
                eleves.append(api::enseignant::Eleve{.identifiant = l.eleve,
                                                     .nom_complet = l.nom_complet,
                                                     .matricule = l.matricule,
                                                     .nom = l.nom,
                                                     .prenom = l.prenom});
            synchro::garder_les_eleves(miroir, c->identifiant, eleves,
                                       jour_de_l_ecole::aujourdhui(*horloge).toString(QStringLiteral("yyyy-MM-dd")));
        }
    } catch (const HorsLigne&) {
        lu = _depuis_le_miroir(*c, j);
        if (!lu) {
            _sans_donnees(*c);
            return;
        }
    } catch (const ErreurApi& erreur) {
        dire(ecran::PREFIXE_REFUS + erreur.message(), QStringLiteral("erreur"));
        tableau->setRowCount(0);
        compte->clear();
        bouton_cloturer->setEnabled(false);
        return;
    }
    if (lu && lu->conge.is_object()) {
        _ferme(*c, lu->conge);
        return;
    }
    _poser_les_bases(lu->lignes);
    const auto attente = _lignes_en_attente(c->identifiant, j);
    if (attente) {
        lu = Appel{.classe = c->identifiant, .classe_nom = c->nom, .date = j, .lignes = *attente};
        // A close still waiting was marked over the statuses it names as replaced.
        for (const attente::Operation& op : file->file()) {
            if (op.identifiant != identifiant_operation(c->identifiant, j)) continue;
            const Json& envoyees = valeurs::champ(op.corps, "lignes");
            if (envoyees.is_array())
                for (const Json& l : envoyees)
                    if (l.is_object() && valeurs::champ(l, "avant").is_string())
                        bases_.insert(valeurs::texte_ou_vide(l, "eleve"), valeurs::texte_ou_vide(l, "avant"));
        }
    }
    appel = lu;
    if (!provenance) Q_EMIT reseau(false, QStringLiteral("classe du miroir"));
    _dessiner(provenance && provenance->en_ligne(), attente.has_value());
    _reprendre_le_brouillon(c->identifiant, j);
}

void EcranAppel::garder_en_brouillon() { _garder_le_brouillon_de_l_appel_montre(); }

void EcranAppel::_poser_les_bases(const QList<LigneAppel>& lues) {
    bases_.clear();
    for (const LigneAppel& l : lues) bases_.insert(l.eleve, l.statut.isEmpty() ? QStringLiteral("present") : l.statut);
}

void EcranAppel::_garder_le_brouillon_de_l_appel_montre() {
    if (!appel || classe_montree_.isEmpty() || !cache || !client) return;
    Json brouillon = Json::object();
    if (_statuts_non_clotures()) {
        Json marques = Json::array();
        for (const LigneAppel& l : lignes()) {
            Json m{{"eleve", json::utf8(l.eleve)}, {"statut", json::utf8(l.statut)}};
            if (const auto base = bases_.constFind(l.eleve); base != bases_.cend()) m["avant"] = json::utf8(*base);
            marques.push_back(std::move(m));
        }
        brouillon = Json{{"lignes", marques}};
    }
    cache->poser(client->racine(), chemin_du_brouillon(classe_montree_, jour_montre_), brouillon, client->ecole);
}

void EcranAppel::_reprendre_le_brouillon(const QString& classe_, const QString& jour_) {
    if (!cache || !client || !appel) return;
    const QString chemin = chemin_du_brouillon(classe_, jour_);
    const std::optional<cache::Entree> brouillon = cache->lire(client->racine(), chemin, client->ecole);
    if (!brouillon || !brouillon->charge.is_object()) return;
    const auto marques = brouillon->charge.find("lignes");
    if (marques == brouillon->charge.end() || !marques->is_array() || marques->empty()) return;
    QHash<QString, QString> statuts;
    QStringList changes;  // the pupils whose status was recorded elsewhere since it was marked over
    for (const Json& m : *marques) {
        if (!m.is_object()) continue;
        const QString eleve = valeurs::texte_ou_vide(m, "eleve");
        const auto base = bases_.constFind(eleve);
        if (valeurs::champ(m, "avant").is_string() && base != bases_.cend() &&
            valeurs::texte_ou_vide(m, "avant") != *base) {
            changes.append(eleve);
            continue;
        }
        statuts.insert(eleve, valeurs::texte_ou_vide(m, "statut"));
    }
    _remplissage = true;
    QStringList noms;
    for (int i = 0; i < tableau->rowCount() && i < appel->lignes.size(); ++i) {
        if (changes.contains(appel->lignes.at(i).eleve)) noms.append(appel->lignes.at(i).nom_complet);
        auto* choix = qobject_cast<QComboBox*>(tableau->cellWidget(i, COL_STATUT));
        const auto statut = statuts.constFind(appel->lignes.at(i).eleve);
        if (!choix || statut == statuts.cend()) continue;
        if (const int rang = choix->findData(*statut); rang >= 0) choix->setCurrentIndex(rang);
    }
    _remplissage = false;
    _compter();
    // Taken back: the statuses are on screen, and the draft is what is on screen from now on.
    _garder_le_brouillon_de_l_appel_montre();
    // A status recorded elsewhere since is shown as recorded, and said.
    const QString ailleurs = noms.isEmpty() ? QString()
                                            : QStringLiteral(" Statut enregistré ailleurs depuis, montré tel quel : ") +
                                                  noms.join(QStringLiteral(", ")) + QLatin1Char('.');
    if (_statuts_non_clotures())
        dire(QStringLiteral("Brouillon repris : des statuts marqués plus tôt ne sont pas encore clôturés.") + ailleurs,
             QStringLiteral("alerte"));
    else if (!ailleurs.isEmpty())
        dire(QStringLiteral("Brouillon repris :") + ailleurs, QStringLiteral("alerte"));
}

void EcranAppel::_ferme(const ClasseBreve& c, const Json& conge) {
    // A day a holiday closes has no lesson, so no roll call: nothing to mark, nothing to close.
    appel.reset();
    tableau->setRowCount(0);
    const QString pourquoi = conges::raison(conge);
    compte->setText(QStringLiteral("Pas de cours ce jour-là : ") + pourquoi + QLatin1Char('.'));
    preciser(c.libelle() + QStringLiteral(" · ") + _jour_lisible() + QStringLiteral(" · ") + pourquoi);
    bouton_cloturer->setEnabled(false);
    bouton_cloturer->setToolTip(QStringLiteral("Pas d'appel un jour de congé."));
}

std::optional<Appel> EcranAppel::_depuis_le_miroir(const ClasseBreve& c, const QString& j) const {
    if (!miroir) return std::nullopt;
    const QDate jour = QDate::fromString(j.left(10), Qt::ISODate);
    // Who the class held that day, by the server's rule, where the copy holds the class's
    // enrolments: moved to another class or away since or not; else the pupils' rows it keeps.
    std::vector<Json> eleves;
    if (const std::optional<std::set<QString>> ce_jour =
            jour.isValid() ? presents::de_la_classe(*miroir, c.identifiant, jour) : std::nullopt) {
        for (const QString& id : *ce_jour)
            if (std::optional<Json> e = miroir->lire(QStringLiteral("eleves"), id)) eleves.push_back(std::move(*e));
        std::stable_sort(eleves.begin(), eleves.end(), [](const Json& a, const Json& b) {
            return valeurs::texte_ou_vide(a, "nom_complet") < valeurs::texte_ou_vide(b, "nom_complet");
        });
    } else {
        eleves = miroir->lister(QStringLiteral("eleves"), QString(), Json{{"classe", json::utf8(c.identifiant)}},
                                QStringLiteral("nom_complet"));
    }
    if (eleves.empty()) return std::nullopt;
    // The day's absences the mirror holds for the class: a pupil already marked late or absent
    // reads so, as the server's roll call would say; taken as present, closing the roll call again
    // would erase that absence.
    std::map<QString, Json> absences;
    for (const Json& x : miroir->lister(QStringLiteral("absences"), QString(),
                                        Json{{"classe", json::utf8(c.identifiant)}, {"date", json::utf8(j)}}))
        absences[valeurs::texte_ou_vide(x, "eleve")] = x;
    Appel a{.classe = c.identifiant, .classe_nom = c.nom, .date = j};
    for (const Json& e : eleves) {
        const QString id = valeurs::texte_ou_vide(e, "id");
        if (id.isEmpty()) continue;
        // A pupil out of the school that day (gone, or his enrolment cancelled) is on no roll call.
        if (jour.isValid() && !sejour::eleve_present(e, jour)) continue;
        LigneAppel ligne{.eleve = id,
                         .nom_complet = valeurs::texte_ou_vide(e, "nom_complet"),
                         .matricule = valeurs::texte_ou_vide(e, "matricule"),
                         .nom = valeurs::texte_ou_vide(e, "nom"),
                         .prenom = valeurs::texte_ou_vide(e, "prenom")};
        if (const auto x = absences.find(id); x != absences.end()) {
            ligne.statut = valeurs::texte_ou_vide(x->second, "type_absence") == QLatin1String("retard")
                               ? QStringLiteral("retard")
                               : QStringLiteral("absent");
            ligne.justifiee = valeurs::texte_ou_vide(x->second, "statut") == QLatin1String("justifiee");
        }
        a.lignes.append(ligne);
    }
    return a;
}

std::optional<QList<LigneAppel>> EcranAppel::_lignes_en_attente(const QString& c, const QString& j) const {
    if (!file) return std::nullopt;
    const QString voulu = identifiant_operation(c, j);
    for (const attente::Operation& op : file->file()) {
        if (op.identifiant != voulu) continue;
        const Json& liste = valeurs::champ(op.corps, "appel");
        if (!liste.is_array()) continue;
        QList<LigneAppel> lignes;
        for (const Json& l : liste)
            if (l.is_object()) lignes.append(LigneAppel::depuis(l));
        return lignes;
    }
    return std::nullopt;
}

void EcranAppel::_dessiner(bool en_ligne, bool en_attente) {
    _lu_sans_reseau = !en_ligne;
    const std::optional<ClasseBreve> c = classe();
    // Online, offline or waiting, the pupils in one order: the list never re-sorts after a replay.
    api::enseignant::trier(appel->lignes);
    _remplissage = true;
    const QList<LigneAppel>& lignes_ = appel->lignes;
    // The choosers of the roll call drawn before go at once (the table would only delete them
    // later, and a network wait meanwhile would draw them under the new ones).
    for (int i = 0; i < tableau->rowCount(); ++i)
        if (QWidget* ancien = tableau->cellWidget(i, COL_STATUT)) ancien->hide();
    tableau->setRowCount(static_cast<int>(lignes_.size()));
    for (int i = 0; i < lignes_.size(); ++i) {
        const LigneAppel& l = lignes_.at(i);
        tableau::poser_cellule(tableau, i, 0, tableau::Cellule{.texte = l.nom_complet, .fort = true});
        tableau::poser_cellule(tableau, i, 1, tableau::Cellule{.texte = l.matricule, .code = true});
        auto* choix = new QComboBox;
        int rang = 0;
        for (int k = 0; k < api::enseignant::STATUTS_APPEL().size(); ++k) {
            const auto& [code, libelle] = api::enseignant::STATUTS_APPEL().at(k);
            choix->addItem(libelle, code);
            if (code == l.statut) rang = k;
        }
        choix->setCurrentIndex(rang);
        connect(choix, &QComboBox::currentIndexChanged, this, [this] { _sur_statut(); });
        choix->installEventFilter(this);
        tableau->setCellWidget(i, COL_STATUT, choix);
        // The list's own width is declared in its cell: the table's fitting keeps it whole
        // ("Présent", "En retard") instead of measuring an empty cell.
        tableau::poser_cellule(tableau, i, COL_STATUT,
                               tableau::Cellule{.fixe = true, .largeur = std::max(150, choix->sizeHint().width())});
        tableau::poser_cellule(tableau, i, COL_NOTE, l.justifiee ? QStringLiteral("Absence justifiée") : QString());
        if (i == 0)
            tableau::aligner_entete(tableau, {tableau::Cellule{}, tableau::Cellule{.code = true},
                                              tableau::Cellule{.fixe = true}, tableau::Cellule{}});
    }
    tableau->horizontalHeader()->setSectionResizeMode(COL_STATUT, QHeaderView::Fixed);
    tableau->setColumnWidth(COL_STATUT, 150);
    // Each chooser in its row's cell now, rather than all at the table's corner until the table's
    // next layout: nothing is drawn over anything meanwhile.
    tableau->doItemsLayout();
    // The keyboard's road, redrawn with the choosers: from the table to each pupil's status in
    // the rows' order, then "Tous présents" and "Clôturer l'appel". New choosers would otherwise
    // come last in the window, after everything around the screen.
    QWidget* precedent = tableau;
    for (int i = 0; i < tableau->rowCount(); ++i) {
        QWidget* choix = tableau->cellWidget(i, COL_STATUT);
        if (!choix) continue;
        QWidget::setTabOrder(precedent, choix);
        precedent = choix;
    }
    QWidget::setTabOrder(precedent, bouton_tous);
    QWidget::setTabOrder(bouton_tous, bouton_cloturer);
    _remplissage = false;

    QString sous_titre = (c ? c->libelle() : appel->classe_nom) + QStringLiteral(" · ") + _jour_lisible();
    if (en_attente)
        sous_titre += EN_ATTENTE;
    else if (!en_ligne)
        sous_titre += QStringLiteral(" · lu sans réseau");
    const QString raison = annees::lecture_seule(*client);
    if (!raison.isEmpty()) sous_titre += QStringLiteral(" · ") + raison;
    preciser(sous_titre);
    bouton_cloturer->setEnabled(!lignes_.isEmpty() && raison.isEmpty());
    bouton_cloturer->setToolTip(raison);
    _compter();
}

void EcranAppel::_sur_statut() {
    if (_remplissage) return;
    _compter();
    // Kept on disk as it is marked: a power cut loses nothing.
    _garder_le_brouillon_de_l_appel_montre();
}

QList<LigneAppel> EcranAppel::lignes() const {
    QList<LigneAppel> r;
    for (int i = 0; i < tableau->rowCount(); ++i) {
        LigneAppel source;
        if (appel && i < appel->lignes.size()) source = appel->lignes.at(i);
        LigneAppel l{.eleve = source.eleve,
                     .nom_complet = source.nom_complet,
                     .matricule = source.matricule,
                     .justifiee = source.justifiee,
                     .nom = source.nom,
                     .prenom = source.prenom};
        const auto* choix = qobject_cast<QComboBox*>(tableau->cellWidget(i, COL_STATUT));
        l.statut = choix ? choix->currentData().toString() : QStringLiteral("present");
        r.append(l);
    }
    return r;
}

void EcranAppel::_compter() { compte->setText(compter(lignes())); }

void EcranAppel::tous_presents() {
    _remplissage = true;
    for (int i = 0; i < tableau->rowCount(); ++i)
        if (auto* choix = qobject_cast<QComboBox*>(tableau->cellWidget(i, COL_STATUT))) choix->setCurrentIndex(0);
    _remplissage = false;
    _compter();
    _garder_le_brouillon_de_l_appel_montre();
}

void EcranAppel::cloturer() {
    const std::optional<ClasseBreve> c = classe();
    if (!c || !appel || !file) return;
    const QString j = jour();
    const QList<LigneAppel> l = lignes();
    Json envoyees = Json::array(), copie = Json::array();
    for (const LigneAppel& ligne : l) {
        // Each line names the status it replaces: one recorded elsewhere since is kept as it is.
        Json envoyee{{"eleve", json::utf8(ligne.eleve)}, {"statut", json::utf8(ligne.statut)}};
        if (const auto base = bases_.constFind(ligne.eleve); base != bases_.cend())
            envoyee["avant"] = json::utf8(*base);
        envoyees.push_back(std::move(envoyee));
        copie.push_back(en_objet(ligne));
    }
    const Json corps_{{"date", json::utf8(j)}, {"lignes", envoyees}, {"appel", copie}};
    api::envoi::Geste g;
    g.libelle = QStringLiteral("Appel — ") + c->nom + QStringLiteral(" · ") + _jour_lisible();
    g.methode = QStringLiteral("POST");
    g.url = QStringLiteral("/classes/") + api::enseignant::encoder(c->identifiant) + QStringLiteral("/appel/");
    g.corps = corps_;
    g.identifiant = identifiant_operation(c->identifiant, j);
    api::envoi::Resultat resultat;
    try {
        resultat = api::envoi::poser(*client, *file, g);
    } catch (const ErreurApi& erreur) {
        const QString detail = valeurs::texte_ou_vide(erreur.corps, "detail");
        dire(ecran::PREFIXE_REFUS + (detail.isEmpty() ? erreur.message() : detail), QStringLiteral("erreur"));
        return;
    }
    if (resultat.envoye) {
        const Json reponse = resultat.charge.value_or(Json());
        // A close the server took: what it recorded, kept under the read path of this roll call so
        // that the same class and day read back offline. An answer that is no roll call still
        // records the close: the lines as sent stand for it.
        const Json garde = reponse.is_object() ? reponse
                                               : Json{{"classe", json::utf8(c->identifiant)},
                                                      {"classe_nom", json::utf8(c->nom)},
                                                      {"date", json::utf8(j)},
                                                      {"lignes", copie}};
        appel = Appel::depuis(garde);
        _poser_les_bases(appel->lignes);
        if (cache)
            cache->poser(client->racine(), api::enseignant::chemin_appel(c->identifiant, j), garde, client->ecole);
        _dessiner(true, false);
        _garder_le_brouillon_de_l_appel_montre();  // closed: no draft left
        Q_EMIT reseau(true, QString());
        if (!reponse.is_object()) {
            dire(QStringLiteral("Appel clôturé pour ") + c->nom + QStringLiteral("."), QStringLiteral("info"));
            return;
        }
        const long long n = valeurs::entier(valeurs::champ(reponse, "creees")).value_or(0);
        const QList<LigneAppel>& recues = appel->lignes.isEmpty() ? l : appel->lignes;
        const std::optional<long long> retards = valeurs::entier(valeurs::champ(reponse, "retards_crees"));
        const std::optional<long long> absences = valeurs::entier(valeurs::champ(reponse, "absences_creees"));
        // The statuses recorded elsewhere since the roll call was read stayed as recorded: said.
        QStringList gardes;
        const Json& ids = valeurs::champ(reponse, "gardes");
        if (ids.is_array())
            for (const Json& id : ids)
                for (const LigneAppel& r : recues)
                    if (id.is_string() && r.eleve == valeurs::texte(id)) gardes.append(r.nom_complet);
        const QString bilan = retards && absences && *retards + *absences == n
                                  ? bilan_de_cloture(c->nom, *retards, *absences, recues)
                                  : bilan_de_cloture(c->nom, n, recues);
        if (gardes.isEmpty()) {
            dire(bilan, QStringLiteral("info"));
        } else {
            dire(bilan + QStringLiteral(" Statut enregistré ailleurs entre-temps, gardé tel quel : ") +
                     gardes.join(QStringLiteral(", ")) + QLatin1Char('.'),
                 QStringLiteral("alerte"));
        }
        return;
    }
    appel = Appel{.classe = c->identifiant, .classe_nom = c->nom, .date = j, .lignes = l};
    _dessiner(false, true);
    _garder_le_brouillon_de_l_appel_montre();  // queued: no draft left
    Q_EMIT reseau(false, QStringLiteral("gardé sur ce poste"));
    Q_EMIT file_changee();
    dire(resultat.libelle(), QStringLiteral("alerte"));
}

void EcranAppel::apres_le_rejeu() {
    const std::optional<ClasseBreve> c = classe();
    if (!c || !entete->sous_titre->text().contains(EN_ATTENTE) || _lignes_en_attente(c->identifiant, jour())) return;
    relire();
}

bool EcranAppel::_statuts_non_clotures() const {
    if (!appel) return false;
    const QList<LigneAppel> a_l_ecran = lignes();
    for (int i = 0; i < a_l_ecran.size() && i < appel->lignes.size(); ++i) {
        const QString lu =
            appel->lignes.at(i).statut.isEmpty() ? QStringLiteral("present") : appel->lignes.at(i).statut;
        if (a_l_ecran.at(i).statut != lu) return true;
    }
    return false;
}

bool EcranAppel::relire_la_page() {
    if (!_statuts_non_clotures()) return ecran::EcranMetier::relire_la_page();
    // Asked once the busy scope of the gesture is over, which would eat the answer's keys.
    QTimer::singleShot(0, this, [this] {
        if (_statuts_non_clotures() &&
            !modale::confirmer(this, TITRE,
                               QStringLiteral("Des statuts marqués ne sont pas clôturés : actualiser quand même ?"),
                               QStringLiteral("Actualiser sans clôturer")))
            return;
        laisser_les_statuts_ = true;
        recharger();
        laisser_les_statuts_ = false;
    });
    return true;
}

QString EcranAppel::travail_non_envoye() const {
    if (!_statuts_non_clotures()) return {};
    const std::optional<ClasseBreve> c = classe();
    return QStringLiteral("« ") + TITRE + QStringLiteral(" » : des statuts marqués") +
           (c ? QStringLiteral(" en ") + c->nom : QString()) + QStringLiteral(" ne sont pas clôturés.");
}

void EcranAppel::apres_le_retour_du_reseau() {
    if (!_lu_sans_reseau || !classe() || _statuts_non_clotures()) return;
    if (_lignes_en_attente(classe()->identifiant, jour())) return;  // the replay reads it back
    QTimer::singleShot(0, this, [this] {
        if (_lu_sans_reseau && !_statuts_non_clotures()) relire();
    });
}

QComboBox* EcranAppel::_choix_de(int ligne) const {
    if (ligne < 0 || ligne >= tableau->rowCount()) return nullptr;
    return qobject_cast<QComboBox*>(tableau->cellWidget(ligne, COL_STATUT));
}

bool EcranAppel::eventFilter(QObject* objet, QEvent* evenement) {
    if (evenement->type() == QEvent::FocusIn && objet != tableau) {
        // A status reached (by a click or by Tab) makes its pupil the table's current one: the
        // row highlighted is the pupil the keys act on.
        for (int i = 0; i < tableau->rowCount(); ++i)
            if (tableau->cellWidget(i, COL_STATUT) == objet) {
                if (tableau->currentRow() != i) tableau->setCurrentCell(i, 0);
                break;
            }
    }
    if (objet != tableau || evenement->type() != QEvent::KeyPress)
        return ecran::EcranMetier::eventFilter(objet, evenement);
    auto* touche = static_cast<QKeyEvent*>(evenement);
    QComboBox* choix = _choix_de(tableau->currentRow());
    if (!choix || !choix->isEnabled()) return ecran::EcranMetier::eventFilter(objet, evenement);
    const Qt::KeyboardModifiers mods = touche->modifiers() & ~Qt::KeypadModifier;
    // Tab from the table goes to the status of the pupil clicked, not to the first one's.
    if (touche->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        choix->setFocus(Qt::TabFocusReason);
        return true;
    }
    // p, r or a on the pupil's row, wherever it was clicked: his status.
    if ((mods & ~Qt::ShiftModifier) == Qt::NoModifier && touche->text().size() == 1) {
        const QString lettre = touche->text().toLower();
        const auto& statuts = api::enseignant::STATUTS_APPEL();
        for (int k = 0; k < statuts.size(); ++k)
            if (statuts.at(k).second.startsWith(lettre, Qt::CaseInsensitive)) {
                choix->setCurrentIndex(k);
                return true;
            }
    }
    return ecran::EcranMetier::eventFilter(objet, evenement);
}

void EcranAppel::keyPressEvent(QKeyEvent* evenement) {
    const bool entree = evenement->key() == Qt::Key_Return || evenement->key() == Qt::Key_Enter;
    if (entree && (evenement->modifiers() & Qt::ControlModifier)) {
        if (bouton_cloturer->isEnabled()) cloturer();
        evenement->accept();
        return;
    }
    // Return on a focused button presses it, as Space does.
    if (entree) {
        for (QPushButton* b : {bouton_tous, bouton_cloturer})
            if (b->hasFocus() && b->isEnabled()) {
                evenement->accept();
                b->click();
                return;
            }
    }
    ecran::EcranMetier::keyPressEvent(evenement);
}

}  // namespace appel
