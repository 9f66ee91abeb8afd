#include "api/enseignant.h"

#include "api/annees.h"
#include "api/client.h"
#include "regles/ordre_eleves.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "stockage/cache.h"

#include <QUrl>

#include <algorithm>

namespace api::enseignant {

namespace {

// A truthy value of a list key: an array gives its objects; anything else that is empty gives
// nothing; a text or an object gives nothing either; true or a non-zero number is malformed.
std::vector<const Json*> objets_de(const Json& valeur, const char* cle) {
    std::vector<const Json*> objets;
    if (valeurs::vide(valeur)) return objets;
    if (valeur.is_boolean() || valeur.is_number())
        throw ValeurRefusee(QStringLiteral("La réponse « /moi/ » est mal formée : « %1 » n'est pas une liste.")
                                .arg(QString::fromLatin1(cle)));
    if (!valeur.is_array()) return objets;
    for (const Json& element : valeur)
        if (element.is_object()) objets.push_back(&element);
    return objets;
}

// The shape of an answer that cannot be read.
[[noreturn]] void illisible(const QString& chemin, const QString& raison) {
    throw ValeurRefusee(QStringLiteral("La réponse « %1 » est mal formée : %2.").arg(chemin, raison));
}

// The elements of a list value of an answer: nothing for an empty value; a list's elements; the
// members of an object or a text (never objects, so the caller skips them); true or a non-zero
// number cannot be walked.
std::vector<const Json*> elements(const Json& valeur, const QString& chemin, const QString& quoi) {
    std::vector<const Json*> tous;
    if (valeurs::vide(valeur)) return tous;
    if (valeur.is_boolean() || valeur.is_number()) illisible(chemin, quoi + QStringLiteral(" n'est pas une liste"));
    if (valeur.is_array())
        for (const Json& e : valeur) tous.push_back(&e);
    return tous;
}

// One or two decimal digits read as a number, or -1.
int nombre(const QString& t) {
    if (t.isEmpty() || t.size() > 2) return -1;
    int n = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

}  // namespace

// --- The read frame ----------------------------------------------------------------------------

QString _texte(const Json& source, std::string_view cle, const QString& defaut) {
    const Json& v = valeurs::champ(source, cle);
    if (v.is_null()) return defaut;
    return valeurs::texte(v);
}

long long _entier(const Json& source, std::string_view cle, long long defaut) {
    const Json& v = valeurs::champ(source, cle);
    if (v.is_string()) {
        // An optional sign and decimal digits only, blanks around ignored.
        const QString t = valeurs::sans_blancs(json::qstring(v.get<std::string>()));
        qsizetype i = (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) ? 1 : 0;
        if (i >= t.size()) return defaut;
        for (; i < t.size(); ++i)
            if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9')) return defaut;
        bool ok = false;
        const long long n = t.toLongLong(&ok);
        return ok ? n : defaut;
    }
    if (v.is_null() || v.is_array() || v.is_object()) return defaut;
    return valeurs::entier(v).value_or(defaut);
}

std::optional<QTime> _heure(const Json& source, std::string_view cle) {
    const QStringList parts = _texte(source, cle).split(QLatin1Char(':'));
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    const int h = nombre(parts[0]), m = nombre(parts[1]), s = parts.size() == 3 ? nombre(parts[2]) : 0;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return std::nullopt;
    return QTime(h, m, s);
}

QString Provenance::libelle(const horloge::Horloge& horloge) const {
    if (!cache) return {};
    return QStringLiteral("dernière mise à jour ") + cache->libelle_age(horloge);
}

const QSet<QString>& PAR_ANNEE() {
    static const QSet<QString> chemins = {QStringLiteral("/mes-classes/"),   QStringLiteral("/emploi-du-temps/"),
                                          QStringLiteral("/absences/"),      QStringLiteral("/classes-etablissement/"),
                                          QStringLiteral("/direction/"),     QStringLiteral("/eleves/"),
                                          QStringLiteral("/encaissements/"), QStringLiteral("/enseignants/"),
                                          QStringLiteral("/finances/"),      QStringLiteral("/impayes/"),
                                          QStringLiteral("/parents/"),       QStringLiteral("/rentabilite/")};
    return chemins;
}

QString encoder(const QString& valeur) { return QString::fromLatin1(QUrl::toPercentEncoding(valeur)); }

std::pair<Json, Provenance> _lire(api::client::ClientApi& client, cache::Cache* cache, const QString& chemin,
                                  const std::optional<Parametres>& params, bool pages) {
    QString annee;
    if (PAR_ANNEE().contains(chemin)) annee = valeurs::texte_de(annees::parametre(client), "annee");
    Parametres envoyes;
    if (params)
        for (const auto& [cle, valeur] : *params)
            if (annee.isEmpty() || cle != QLatin1String("annee")) envoyes.emplace_back(cle, valeur);
    if (!annee.isEmpty()) envoyes.emplace_back(QStringLiteral("annee"), annee);
    // The account is the same whatever school is viewed: kept once, where the sign-in kept it.
    const QString ecole = chemin == QLatin1String("/moi/") ? QString() : client.ecole;
    const QString partie = annee.isEmpty() ? ecole : ecole + QLatin1Char('|') + annee;
    const bool gardable = cache && (!params || params->empty());
    Json charge;
    try {
        charge = pages ? client.pages(chemin, envoyes) : client.get(chemin, envoyes);
    } catch (const HorsLigne&) {
        if (!gardable) throw;
        std::optional<cache::Entree> gardee = cache->lire(client.racine(), chemin, partie);
        if (!gardee) throw;
        Json stockee = gardee->charge;
        return {std::move(stockee), Provenance(std::move(gardee))};
    }
    if (gardable) cache->poser(client.racine(), chemin, charge, partie);
    return {std::move(charge), Provenance()};
}

// --- The signed-in account ---------------------------------------------------------------------

Ecole Ecole::depuis(const Json& source) {
    return {.id = valeurs::texte_de(source, "id"), .nom = valeurs::texte_de(source, "nom")};
}

Compte Compte::depuis(const Json& charge_) {
    const Json vide_ = Json::object();
    const Json& charge = valeurs::vide(charge_) ? vide_ : charge_;
    if (!charge.is_object())
        throw ValeurRefusee(QStringLiteral("La réponse « /moi/ » est mal formée : ce n'est pas un objet."));
    Compte c;
    const Json& brut = valeurs::champ(charge, "utilisateur");
    if (!valeurs::vide(brut) && !brut.is_object())
        throw ValeurRefusee(
            QStringLiteral("La réponse « /moi/ » est mal formée : « utilisateur » n'est pas un objet."));
    const Json& utilisateur = valeurs::vide(brut) ? vide_ : brut;

    for (const Json* e : objets_de(valeurs::champ(charge, "ecoles"), "ecoles")) c.ecoles.append(Ecole::depuis(*e));

    QStringList noms;
    for (const char* cle : {"first_name", "last_name"}) {
        const QString n = valeurs::texte_de(utilisateur, cle);
        if (!n.isEmpty()) noms.append(n);
    }
    c.nom_complet = noms.join(QLatin1Char(' ')).trimmed();
    if (c.nom_complet.isEmpty()) c.nom_complet = valeurs::texte_de(utilisateur, "username");
    c.identifiant = valeurs::texte_de(utilisateur, "username");
    c.role = valeurs::texte_de(utilisateur, "role_display");
    if (c.role.isEmpty()) c.role = valeurs::texte_de(utilisateur, "role");

    c.est_enseignant = charge.contains("enseignant") && !charge.at("enseignant").is_null();
    const Json& choix = valeurs::champ(charge, "choix_ecole");
    c.choix_ecole = choix.is_boolean() ? choix.get<bool>() : c.ecoles.size() > 1;
    c.acces_total = !valeurs::vide(valeurs::champ(charge, "acces_total"));

    for (const Json* s : objets_de(valeurs::champ(charge, "navigation"), "navigation"))
        c.navigation.append(Section::depuis(*s));

    const Json& droits = valeurs::champ(charge, "droits_effectifs");
    if (droits.is_array()) {
        QSet<QString> d;
        for (const Json& element : droits) d.insert(valeurs::texte(element));
        c.droits = d;
    }
    return c;
}

QStringList Compte::noms_ecoles() const {
    QStringList noms;
    for (const Ecole& e : ecoles)
        if (!e.nom.isEmpty()) noms.append(e.nom);
    return noms;
}

bool Compte::a_un_ecran_de_travail() const {
    if (navigation.isEmpty()) return true;
    for (const Section& s : navigation)
        if (!SECTIONS_UNIVERSELLES.contains(s.code)) return true;
    return false;
}

bool Compte::a_la_section(const QString& code) const {
    if (navigation.isEmpty()) return true;
    for (const Section& s : navigation)
        if (s.code == code) return true;
    return false;
}

std::optional<Ecole> Compte::ecole_unique() const {
    if (ecoles.size() == 1) return ecoles.first();
    return std::nullopt;
}

std::pair<Compte, Provenance> qui_suis_je(api::client::ClientApi& client, cache::Cache* cache) {
    auto [charge, provenance] = _lire(client, cache, QStringLiteral("/moi/"));
    return {Compte::depuis(valeurs::vide(charge) ? Json::object() : charge), std::move(provenance)};
}

// --- Classes, timetable, pupils ----------------------------------------------------------------

Classe Classe::depuis(const Json& source) {
    Classe c;
    c.identifiant = _texte(source, "id");
    c.nom = _texte(source, "nom");
    c.ecole = _texte(source, "ecole_nom");
    c.niveau = _texte(source, "niveau_nom");
    c.cycle = _texte(source, "cycle_nom");
    if (c.cycle.isEmpty()) c.cycle = _texte(source, "cycle");
    c.effectif = _entier(source, "effectif", 0);
    c.salle = _texte(source, "salle");
    c.note_sur = _entier(source, "note_sur", 20);
    return c;
}

Creneau Creneau::depuis(const Json& source) {
    return {.identifiant = _texte(source, "id"),
            .jour = _entier(source, "jour", 0),
            .jour_libelle = _texte(source, "jour_display"),
            .debut = _heure(source, "heure_debut"),
            .fin = _heure(source, "heure_fin"),
            .salle = _texte(source, "salle"),
            .classe = _texte(source, "classe_nom"),
            .classe_id = _texte(source, "classe_id"),
            .matiere = _texte(source, "matiere_nom")};
}

QString Creneau::horaire() const {
    if (!debut) return {};
    const QString de = debut->toString(QStringLiteral("HH:mm"));
    if (!fin) return de;
    return de + QChar(0x2013) + fin->toString(QStringLiteral("HH:mm"));
}

Eleve Eleve::depuis(const Json& source) {
    return {.identifiant = _texte(source, "id"),
            .inscription = _texte(source, "inscription_id"),
            .nom_complet = _texte(source, "nom_complet"),
            .initiales = _texte(source, "initiales"),
            .matricule = _texte(source, "matricule"),
            .sexe = _texte(source, "sexe"),
            .nom = _texte(source, "nom"),
            .prenom = _texte(source, "prenom")};
}

QStringList Enseignement::matieres_de(const Classe& classe) const {
    return matieres_par_classe.value(classe.identifiant);
}

std::pair<Enseignement, Provenance> enseignement(api::client::ClientApi& client, cache::Cache* cache) {
    const QString chemin = QStringLiteral("/mes-classes/");
    auto [brute, provenance] = _lire(client, cache, chemin);
    const Json reponse = valeurs::vide(brute) ? Json::object() : brute;
    if (!reponse.is_object()) illisible(chemin, QStringLiteral("ce n'est pas un objet"));
    Enseignement e;
    for (const Json* c : elements(valeurs::champ(reponse, "classes"), chemin, QStringLiteral("« classes »"))) {
        if (!c->is_object()) illisible(chemin, QStringLiteral("une classe n'est pas un objet"));
        e.classes.append(Classe::depuis(*c));
    }
    for (const Json* a :
         elements(valeurs::champ(reponse, "affectations"), chemin, QStringLiteral("« affectations »"))) {
        if (!a->is_object()) illisible(chemin, QStringLiteral("une affectation n'est pas un objet"));
        const QString classe = _texte(*a, "classe_id"), matiere = _texte(*a, "matiere_nom");
        if (classe.isEmpty() || matiere.isEmpty()) continue;
        QStringList& noms = e.matieres_par_classe[classe];
        if (!noms.contains(matiere)) noms.append(matiere);
    }
    for (QStringList& noms : e.matieres_par_classe)
        std::sort(noms.begin(), noms.end(),
                  [](const QString& x, const QString& y) { return valeurs::comparer(x, y) < 0; });
    return {std::move(e), std::move(provenance)};
}

std::pair<QList<Creneau>, Provenance> emploi_du_temps(api::client::ClientApi& client, cache::Cache* cache) {
    const QString chemin = QStringLiteral("/emploi-du-temps/");
    auto [reponse, provenance] = _lire(client, cache, chemin);
    QList<Creneau> creneaux;
    for (const Json* c : elements(reponse, chemin, QStringLiteral("l'emploi du temps")))
        if (c->is_object()) creneaux.append(Creneau::depuis(*c));
    return {std::move(creneaux), std::move(provenance)};
}

std::pair<QList<Creneau>, Provenance> emploi_du_jour(api::client::ClientApi& client, int jour, cache::Cache* cache) {
    const QString chemin = QStringLiteral("/emploi-du-temps/");
    const QString numero = QString::number(jour);
    // Kept as _lire keeps the week, under the path that names the day.
    const QString annee = valeurs::texte_de(annees::parametre(client), "annee");
    const QString partie = annee.isEmpty() ? client.ecole : client.ecole + QLatin1Char('|') + annee;
    const QString chemin_du_jour = chemin + QStringLiteral("?jour=") + numero;
    Json reponse;
    Provenance provenance;
    try {
        reponse = _lire(client, nullptr, chemin, Parametres{{QStringLiteral("jour"), numero}}).first;
        if (cache) cache->poser(client.racine(), chemin_du_jour, reponse, partie);
    } catch (const HorsLigne&) {
        if (!cache) throw;
        std::optional<cache::Entree> gardee = cache->lire(client.racine(), chemin_du_jour, partie);
        if (!gardee) gardee = cache->lire(client.racine(), chemin, partie);
        if (!gardee) throw;
        reponse = gardee->charge;
        provenance = Provenance(std::move(gardee));
    }
    QList<Creneau> creneaux;
    for (const Json* c : elements(reponse, chemin, QStringLiteral("l'emploi du temps"))) {
        if (!c->is_object()) continue;
        Creneau creneau = Creneau::depuis(*c);
        if (creneau.jour == jour) creneaux.append(std::move(creneau));
    }
    return {std::move(creneaux), std::move(provenance)};
}

QString chemin_eleves(const QString& classe) {
    return QStringLiteral("/classes/") + encoder(classe) + QStringLiteral("/eleves/");
}

std::pair<QList<Eleve>, Provenance> eleves_de(api::client::ClientApi& client, const Classe& classe,
                                              cache::Cache* cache) {
    auto [liste, provenance] = _lire(client, cache, chemin_eleves(classe.identifiant), std::nullopt, true);
    QList<Eleve> eleves;
    if (liste.is_array())
        for (const Json& e : liste)
            if (e.is_object()) eleves.append(Eleve::depuis(e));
    return {std::move(eleves), std::move(provenance)};
}

std::vector<Json> sejours_de(api::client::ClientApi& client, const QString& classe) {
    std::vector<Json> r;
    const Json liste = client.pages(QStringLiteral("/classes/") + encoder(classe) + QStringLiteral("/sejours/"));
    if (liste.is_array())
        for (const Json& s : liste)
            if (s.is_object() && valeurs::champ(s, "inscription").is_object() && valeurs::champ(s, "eleve").is_object())
                r.push_back(s);
    return r;
}

// --- Roll call ---------------------------------------------------------------------------------

const QList<std::pair<QString, QString>>& STATUTS_APPEL() {
    static const QList<std::pair<QString, QString>> statuts = {{QStringLiteral("present"), QStringLiteral("Présent")},
                                                               {QStringLiteral("retard"), QStringLiteral("Retard")},
                                                               {QStringLiteral("absent"), QStringLiteral("Absent")}};
    return statuts;
}

LigneAppel LigneAppel::depuis(const Json& source) {
    LigneAppel l;
    l.eleve = _texte(source, "eleve");
    l.nom_complet = _texte(source, "nom_complet");
    l.matricule = _texte(source, "matricule");
    l.statut = _texte(source, "statut", QStringLiteral("present"));
    if (l.statut.isEmpty()) l.statut = QStringLiteral("present");
    l.justifiee = !valeurs::vide(valeurs::champ(source, "justifiee"));
    l.nom = _texte(source, "nom");
    l.prenom = _texte(source, "prenom");
    return l;
}

void trier(QList<LigneAppel>& lignes) {
    // A line that says neither surname nor first name cannot be placed: the order given stays.
    for (const LigneAppel& l : std::as_const(lignes))
        if (l.nom.trimmed().isEmpty() && l.prenom.trimmed().isEmpty()) return;
    const auto cle = [](const LigneAppel& l) {
        return Json{
            {"nom", json::utf8(l.nom)}, {"prenom", json::utf8(l.prenom)}, {"nom_complet", json::utf8(l.nom_complet)}};
    };
    std::stable_sort(lignes.begin(), lignes.end(),
                     [&](const LigneAppel& a, const LigneAppel& b) { return ordre_eleves::avant(cle(a), cle(b)); });
}

Appel Appel::depuis(const Json& source) {
    Appel a;
    a.classe = _texte(source, "classe");
    a.classe_nom = _texte(source, "classe_nom");
    a.date = _texte(source, "date");
    for (const Json* l :
         elements(valeurs::champ(source, "lignes"), QStringLiteral("appel"), QStringLiteral("« lignes »")))
        if (l->is_object()) a.lignes.append(LigneAppel::depuis(*l));
    if (const Json& c = valeurs::champ(source, "conge"); c.is_object() && !c.empty()) a.conge = c;
    return a;
}

QString chemin_appel(const QString& classe, const QString& jour) {
    return QStringLiteral("/classes/") + encoder(classe) + QStringLiteral("/appel/?date=") + encoder(jour);
}

std::pair<Appel, Provenance> appel_de(api::client::ClientApi& client, const QString& classe, const QString& jour,
                                      cache::Cache* cache) {
    const QString chemin = chemin_appel(classe, jour);
    auto [brute, provenance] = _lire(client, cache, chemin);
    const Json reponse = valeurs::vide(brute) ? Json::object() : brute;
    if (!reponse.is_object()) illisible(chemin, QStringLiteral("ce n'est pas un objet"));
    return {Appel::depuis(reponse), std::move(provenance)};
}

}  // namespace api::enseignant
