// The timetable's printable view and the teacher's agenda settings:
// GET /emploi-du-temps/pdf/?vue=&date=[&classe=|&enseignant=] renders a small PDF of the lessons
// of that day, week or month, computed from the weekly slots and the dated changes of the open
// years; GET /moi/agenda/ tells the school's time zone and the account's personal feed addresses,
// which POST makes anew and DELETE revokes.
#include "donnees/heure_de_l_ecole.h"
#include "donnees/lignes.h"
#include "donnees/metier.h"
#include "regles/emploi/agenda_ics.h"
#include "regles/emploi/jours_de_cours.h"
#include "routes/enseignant.h"
#include "routes/pdf_texte.h"
#include "routes/routes.h"
#include "serveur/acces.h"
#include "serveur/temps.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include <openssl/rand.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace instance {

namespace {

constexpr std::int64_t JOUR_US = 86400LL * 1000000LL;
const char* const JOURS[] = {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"};
const char* const VUES[] = {"jour", "semaine", "mois"};

std::string champ(const Json& ligne, const char* cle) { return texte_id(valeurs::champ(ligne, cle)); }

std::string texte(const Json& ligne, const char* cle) {
    const Json& v = valeurs::champ(ligne, cle);
    return v.is_string() ? v.get<std::string>() : std::string();
}

std::int64_t jours_de(const std::string& jour) { return *temps::lire(jour + "T12:00:00Z") / JOUR_US; }
std::string jour_du(std::int64_t n) { return temps::date(n * JOUR_US + JOUR_US / 2); }
int jour_de_semaine(std::int64_t n) { return static_cast<int>(((n + 3) % 7 + 7) % 7); }

bool parmi(const std::vector<std::string>& v, const std::string& x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// A PDF of text lines, 48 lines a page on A4, 10 pt, drawn with the instance's embedded font.
std::string pdf_de(const std::vector<std::string>& lignes) {
    constexpr std::size_t PAR_PAGE = 48;
    std::vector<pdf_texte::Page> pages;
    for (std::size_t i = 0; i < lignes.size(); i += PAR_PAGE) {
        pdf_texte::Page page;
        for (std::size_t k = i; k < std::min(lignes.size(), i + PAR_PAGE); ++k)
            page.push_back({50, 800 - 15.0 * static_cast<double>(k - i), 10, lignes[k]});
        pages.push_back(std::move(page));
    }
    return pdf_texte::document(pages, lignes.empty() ? std::string() : lignes.front());
}

std::string nom_de(Services& s, const char* ressource, const std::string& id) {
    if (id.empty()) return {};
    const auto l = s.lignes.lire(ressource, id);
    if (!l) return {};
    const std::string complet = texte(*l, "nom_complet");
    if (!complet.empty()) return complet;
    const std::string prenom = texte(*l, "prenom");
    return prenom.empty() ? texte(*l, "nom") : prenom + " " + texte(*l, "nom");
}

// A class row names its school, or its year does.
std::string ecole_de_la_classe(Services& s, const Json& classe) {
    const std::string ecole = champ(classe, "ecole");
    if (!ecole.empty()) return ecole;
    const auto annee = s.lignes.lire("annees-scolaires", champ(classe, "annee_scolaire"));
    return annee ? champ(*annee, "ecole") : std::string();
}

Reponse pdf(Services& s, const Requete& requete) {
    // The schools viewed, after the rights: the head and the school office see the whole school; a
    // teacher sees the lessons of the lists he may read (the class or the colleague he views, as
    // his agenda shows them), and of a list he may not read, his own lessons only.
    const vues::Vue r = vues::vue(s, requete);
    const std::string vue = requete.param("vue");
    if (std::none_of(std::begin(VUES), std::end(VUES), [&](const char* v) { return vue == v; }))
        throw refus::simple(400, "La vue « " + vue + " » n'existe pas : jour, semaine ou mois.");
    const std::string date = requete.param("date");
    if (!temps::date_valide(date)) throw refus::simple(400, "La date « " + date + " » ne se lit pas (AAAA-MM-JJ).");
    const std::string classe = requete.param("classe"), enseignant = requete.param("enseignant");
    std::string qui = "Toute l'école";
    if (!classe.empty()) {
        const auto c = s.lignes.lire("classes", classe);
        if (!c || !parmi(r.ecoles, ecole_de_la_classe(s, *c)))
            throw refus::simple(400, "Aucune classe « " + classe + " » dans cette école.");
        qui = texte(*c, "nom");
    } else if (!enseignant.empty()) {
        const auto e = s.lignes.lire("enseignants", enseignant);
        if (!e || !parmi(r.ecoles, champ(*e, "ecole")))
            throw refus::simple(400, "Aucun enseignant « " + enseignant + " » dans cette école.");
        qui = nom_de(s, "enseignants", enseignant);
    }
    // The days of the view: the day, Monday to Saturday, or the month.
    const std::int64_t ref = jours_de(date);
    std::int64_t debut = ref, fin = ref;
    if (vue == "semaine") {
        debut = ref - jour_de_semaine(ref);
        fin = debut + 5;
    } else if (vue == "mois") {
        debut = jours_de(date.substr(0, 8) + "01");
        fin = debut;
        while (jour_du(fin + 1).substr(0, 7) == date.substr(0, 7)) ++fin;
    }
    std::set<std::string> annees;
    for (const Json& a : s.lignes.toutes("annees-scolaires"))
        if (valeurs::champ(a, "est_active") == true && parmi(r.ecoles, champ(a, "ecole")))
            annees.insert(champ(a, "id"));
    const auto concerne = [&](const Json& l, const char* ressource) {
        if (!parmi(r.ecoles, champ(l, "ecole"))) return false;
        if (!r.direction && !requete.compte->peut_lire(ressource) && champ(l, "enseignant") != r.enseignant)
            return false;
        if (!classe.empty() && champ(l, "classe") != classe) return false;
        return enseignant.empty() || champ(l, "enseignant") == enseignant;
    };
    std::map<std::string, const Json*> annulations;  // slot and day
    const std::vector<Json> changements = s.lignes.toutes("changements-edt");
    for (const Json& ch : changements)
        if (texte(ch, "nature") == "annule") annulations[champ(ch, "creneau") + "|" + texte(ch, "date")] = &ch;
    std::vector<std::pair<std::string, std::string>> lecons;  // (sort key, line)
    const auto ligne = [&](const std::string& jour, const Json& l) {
        const int j = jour_de_semaine(jours_de(jour));
        std::string t = std::string(JOURS[j]) + " " + jour.substr(8, 2) + "/" + jour.substr(5, 2) + "  " +
                        texte(l, "heure_debut").substr(0, 5) + "-" + texte(l, "heure_fin").substr(0, 5) + "  " +
                        nom_de(s, "matieres", champ(l, "matiere"));
        if (classe.empty()) t += " - " + nom_de(s, "classes", champ(l, "classe"));
        if (enseignant.empty()) t += " (" + nom_de(s, "enseignants", champ(l, "enseignant")) + ")";
        if (!texte(l, "salle").empty()) t += ", salle " + texte(l, "salle");
        lecons.emplace_back(jour + texte(l, "heure_debut"), t);
    };
    for (const Json& c : s.lignes.toutes("creneaux")) {
        if (!annees.count(champ(c, "annee_scolaire")) || !concerne(c, "creneaux")) continue;
        for (std::int64_t n = debut; n <= fin; ++n) {
            const std::string jour = jour_du(n);
            if (texte(c, "jour") != JOURS[jour_de_semaine(n)]) continue;
            if ((!texte(c, "valable_du").empty() && texte(c, "valable_du") > jour) ||
                (!texte(c, "valable_au").empty() && texte(c, "valable_au") < jour))
                continue;
            if (annulations.count(champ(c, "id") + "|" + jour)) continue;
            ligne(jour, c);
        }
    }
    for (const Json& ch : changements) {
        const std::string jour = texte(ch, "date");
        if (texte(ch, "nature") != "ajoute" || !temps::date_valide(jour) || jours_de(jour) < debut ||
            jours_de(jour) > fin || !concerne(ch, "changements-edt"))
            continue;
        ligne(jour, ch);
    }
    std::stable_sort(lecons.begin(), lecons.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> lignes = {"Emploi du temps - " + qui,
                                       "Vue : " + vue + " du " + jour_du(debut) + " au " + jour_du(fin), ""};
    for (auto& [cle, l] : lecons) lignes.push_back(std::move(l));
    if (lecons.empty()) lignes.push_back("Aucun cours sur cette periode.");
    Reponse reponse;
    reponse.type = "application/pdf";
    reponse.corps = pdf_de(lignes);
    return reponse;
}

// The personal feed of each account that made one: a random key in its address.
void table_des_flux(Services& s) {
    s.base.executer("CREATE TABLE IF NOT EXISTS flux_agenda (compte TEXT PRIMARY KEY, cle TEXT NOT NULL UNIQUE,"
                    " enseignant TEXT NOT NULL, ecoles TEXT NOT NULL)");
}

// The zone of the schools viewed: the first one's (the one school asked for, or the account's
// first school).
std::string fuseau_des(Services& s, const std::vector<std::string>& ecoles) {
    return instance::heure::fuseau(s, ecoles.empty() ? std::string() : ecoles.front());
}

// The state of the account's feed: the school's zone always, and the feed's addresses (the feed
// itself, the calendar applications' subscription pages, the download) when it has one.
Json etat_du_flux(Services& s, const Requete& requete, const std::vector<std::string>& ecoles) {
    table_des_flux(s);
    auto q = s.base.preparer("SELECT cle FROM flux_agenda WHERE compte = ?1");
    q.lier(1, requete.compte->identifiant);
    Json liens = Json::object();
    if (q.pas()) {
        const std::string adresse = requete.origine + "/api/v1/agenda/" + q.texte(0) + "/";
        const std::string sans_schema = adresse.substr(adresse.find("://") + 3);
        const std::string webcal = "webcal://" + sans_schema;
        liens["https"] = adresse;
        liens["google"] = "https://calendar.google.com/calendar/r?cid=" + vues::encoder(webcal);
        liens["webcal"] = webcal;
        liens["outlook"] =
            "https://outlook.live.com/calendar/0/addfromweb?url=" + vues::encoder(adresse) + "&name=Mirevo";
        liens["outlook_365"] =
            "https://outlook.office.com/calendar/0/addfromweb?url=" + vues::encoder(adresse) + "&name=Mirevo";
        liens["telecharger"] = adresse + "?telecharger=1";
    }
    return Json{{"fuseau", fuseau_des(s, ecoles)}, {"disponible", true}, {"liens", std::move(liens)}};
}

Reponse agenda(Services& s, const Requete& requete) {
    // A teacher or the school office only, within the account's schools.
    const vues::Vue r = vues::vue(s, requete);
    return Reponse::json(200, etat_du_flux(s, requete, r.ecoles));
}

// A new feed address, the former one ending at once.
Reponse nouveau_flux(Services& s, const Requete& requete) {
    const vues::Vue r = vues::vue(s, requete);
    table_des_flux(s);
    unsigned char octets[24];
    if (RAND_bytes(octets, sizeof octets) != 1)
        throw Erreur(QStringLiteral("La source d'aléa du système ne répond pas."));
    // The feed reads the lessons of the teacher the account is, in its schools of now.
    auto q =
        s.base.preparer("INSERT OR REPLACE INTO flux_agenda (compte, cle, enseignant, ecoles) VALUES (?1, ?2, ?3, ?4)");
    q.lier(1, requete.compte->identifiant).lier(2, base64url(octets, sizeof octets)).lier(3, r.enseignant);
    q.lier(4, json::compact(Json(r.ecoles)));
    q.faire();
    return Reponse::json(200, etat_du_flux(s, requete, r.ecoles));
}

// A text of an iCalendar property, escaped.
std::string ics_texte(const std::string& t) {
    std::string r;
    for (const char c : t) {
        if (c == '\\' || c == ';' || c == ',') r.push_back('\\');
        if (c == '\n') {
            r += "\\n";
            continue;
        }
        if (static_cast<unsigned char>(c) >= 0x20) r.push_back(c);
    }
    return r;
}

// An all-day event of the feed: `premier` to `dernier` (ISO days), the end excluded as iCalendar
// counts it.
std::string journee(const std::string& uid, const std::string& horodatage, const std::string& premier,
                    const std::string& dernier, const std::string& resume, const std::string& description) {
    const auto compact = [](std::string j) {
        j.erase(std::remove(j.begin(), j.end(), '-'), j.end());
        return j;
    };
    std::string e = "BEGIN:VEVENT\r\nUID:" + uid + "@mirevo\r\nDTSTAMP:" + horodatage + "Z\r\n";
    e += "DTSTART;VALUE=DATE:" + compact(premier) + "\r\n";
    e += "DTEND;VALUE=DATE:" + compact(jour_du(jours_de(dernier) + 1)) + "\r\n";
    e += "SUMMARY:" + ics_texte(resume) + "\r\n";
    if (!description.empty()) e += "DESCRIPTION:" + ics_texte(description) + "\r\n";
    return e + "END:VEVENT\r\n";
}

// The zone's definition (RFC 5545 wants one for every zone a time names): its offset of now for a
// zone that keeps one offset (the schools' of Africa), else each change of its offset from a year
// before to two years after (France's summer time), each part from the local time it begins.
std::string bloc_du_fuseau(const std::string& fuseau, std::int64_t maintenant_us) {
    const QTimeZone zone(QByteArray::fromStdString(fuseau));
    const QDateTime maintenant = QDateTime::fromMSecsSinceEpoch(maintenant_us / 1000, Qt::UTC);
    const auto decalage = [](int secondes) { return agenda_ics::_decalage(secondes / 60).toStdString(); };
    std::string bloc = "BEGIN:VTIMEZONE\r\nTZID:" + fuseau + "\r\n";
    const QTimeZone::OffsetDataList changements =
        zone.isValid() && zone.hasTransitions() ? zone.transitions(maintenant.addYears(-1), maintenant.addYears(2))
                                                : QTimeZone::OffsetDataList();
    if (changements.isEmpty()) {
        const std::string d = decalage(zone.isValid() ? zone.offsetFromUtc(maintenant) : 0);
        return bloc + "BEGIN:STANDARD\r\nDTSTART:19700101T000000\r\nTZOFFSETFROM:" + d + "\r\nTZOFFSETTO:" + d +
               "\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    }
    for (const QTimeZone::OffsetData& c : changements) {
        const int avant = zone.offsetFromUtc(c.atUtc.addSecs(-1));
        const std::string partie = c.daylightTimeOffset != 0 ? "DAYLIGHT" : "STANDARD";
        const QString debut = c.atUtc.addSecs(avant).toString(QStringLiteral("yyyyMMdd'T'HHmmss"));
        bloc += "BEGIN:" + partie + "\r\nDTSTART:" + debut.toStdString() + "\r\nTZOFFSETFROM:" + decalage(avant) +
                "\r\nTZOFFSETTO:" + decalage(c.offsetFromUtc) + "\r\nEND:" + partie + "\r\n";
    }
    return bloc + "END:VTIMEZONE\r\n";
}

// The last second of a day of the school's zone, in UTC, as an UNTIL wants it beside a zoned start.
std::string fin_du_jour_utc(const std::string& jour, const std::string& fuseau) {
    const QDate d = QDate::fromString(QString::fromStdString(jour), Qt::ISODate);
    const QDateTime fin(d, QTime(23, 59, 59), QTimeZone(QByteArray::fromStdString(fuseau)));
    return fin.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toStdString();
}

// The feed itself, at its personal address, over the open years of the account's schools: the
// weekly lessons, each repeated every week from its next day to the end of its school year, the
// days a holiday closes for its class left out (a teacher's own, the whole school's for an account
// that teaches nothing), the assessments of those lessons' classes on their day, and the
// holidays, each once, as all-day events.
Reponse flux(Services& s, const Requete& requete) {
    table_des_flux(s);
    auto q = s.base.preparer("SELECT enseignant, ecoles FROM flux_agenda WHERE cle = ?1");
    q.lier(1, requete.segment("cle"));
    if (!q.pas()) throw refus::simple(404, "Cette adresse d'agenda n'existe pas ou a été révoquée.");
    const std::string enseignant = q.texte(0);
    std::vector<std::string> ecoles;
    if (const auto lu = json::lire(q.texte(1)); lu && lu->is_array())
        for (const Json& e : *lu) ecoles.push_back(texte_id(e));
    std::map<std::string, std::string> annees;  // open year -> its last day
    for (const Json& a : s.lignes.toutes("annees-scolaires"))
        if (valeurs::champ(a, "est_active") == true && parmi(ecoles, champ(a, "ecole")))
            annees.emplace(champ(a, "id"), texte(a, "date_fin").substr(0, 10));
    const std::int64_t maintenant = s.temps.maintenant_us();
    std::string horodatage = temps::texte(maintenant).substr(0, 19);
    horodatage.erase(std::remove_if(horodatage.begin(), horodatage.end(), [](char c) { return c == '-' || c == ':'; }),
                     horodatage.end());
    // Each lesson at the hours of its school's own zone; the calendar named by the first school's.
    const std::string fuseau_du_flux = fuseau_des(s, ecoles);
    std::set<std::string> fuseaux{fuseau_du_flux};
    std::string ics;
    const auto compact = [](std::string j) {
        j.erase(std::remove(j.begin(), j.end(), '-'), j.end());
        return j;
    };
    const metier::Fermetures fermetures(s);
    const jours_de_cours::Calendrier calendrier(s.lignes.toutes("annees-scolaires"), s.lignes.toutes("periodes"));
    std::set<std::string> classes;
    for (const Json& c : s.lignes.toutes("creneaux")) {
        const auto annee = annees.find(champ(c, "annee_scolaire"));
        if (annee == annees.end() || !temps::date_valide(annee->second)) continue;
        const auto classe = s.lignes.lire("classes", champ(c, "classe"));
        const std::string ecole = classe ? ecole_de_la_classe(s, *classe) : champ(c, "ecole");
        if (enseignant.empty()) {
            if (!classe || !parmi(ecoles, ecole)) continue;
        } else if (champ(c, "enseignant") != enseignant) {
            continue;
        }
        const std::string fuseau = instance::heure::fuseau(s, ecole);
        const std::int64_t aujourdhui = jours_de(instance::heure::aujourdhui(s, ecole));
        const auto j = std::find(std::begin(JOURS), std::end(JOURS), texte(c, "jour"));
        const std::string debut = texte(c, "heure_debut"), fin = texte(c, "heure_fin");
        if (j == std::end(JOURS) || debut.size() < 5 || fin.size() < 5) continue;
        classes.insert(champ(c, "classe"));
        const int rang = static_cast<int>(j - std::begin(JOURS));
        const std::int64_t dernier = jours_de(annee->second);
        // The lesson's days from the next one to the year's end; the closed ones (a holiday, a
        // day out of the year's periods) left out, the first open one starting the series.
        std::vector<std::string> fermes;
        std::string premier;
        for (std::int64_t n = aujourdhui + (rang - jour_de_semaine(aujourdhui) + 7) % 7; n <= dernier; n += 7) {
            const std::string jour = jour_du(n);
            const bool ferme = !calendrier.tient(QString::fromStdString(annee->first),
                                                 QDate::fromString(QString::fromStdString(jour), Qt::ISODate)) ||
                               (classe && fermetures.conge(*classe, jour).has_value());
            if (premier.empty()) {
                if (!ferme) premier = jour;
            } else if (ferme) {
                fermes.push_back(jour);
            }
        }
        if (premier.empty()) continue;  // no lesson left this year
        fuseaux.insert(fuseau);
        const auto heure = [](const std::string& h) { return h.substr(0, 2) + h.substr(3, 2) + "00"; };
        const std::string resume =
            nom_de(s, "matieres", champ(c, "matiere")) + " - " + nom_de(s, "classes", champ(c, "classe"));
        ics += "BEGIN:VEVENT\r\nUID:" + champ(c, "id") + "@mirevo\r\nDTSTAMP:" + horodatage + "Z\r\n";
        ics += "DTSTART;TZID=" + fuseau + ":" + compact(premier) + "T" + heure(debut) + "\r\n";
        ics += "DTEND;TZID=" + fuseau + ":" + compact(premier) + "T" + heure(fin) + "\r\n";
        ics += "RRULE:FREQ=WEEKLY;UNTIL=" + fin_du_jour_utc(annee->second, fuseau) + "\r\n";
        if (!fermes.empty()) {
            std::string exclus;
            for (const std::string& jour : fermes)
                exclus += (exclus.empty() ? "" : ",") + compact(jour) + "T" + heure(debut);
            ics += "EXDATE;TZID=" + fuseau + ":" + exclus + "\r\n";
        }
        ics += "SUMMARY:" + ics_texte(resume) + "\r\n";
        if (!texte(c, "salle").empty()) ics += "LOCATION:" + ics_texte(texte(c, "salle")) + "\r\n";
        ics += "END:VEVENT\r\n";
    }
    for (const Json& e : s.lignes.toutes("evaluations")) {
        const std::string jour = texte(e, "date").substr(0, 10);
        if (!annees.count(champ(e, "annee_scolaire")) || !classes.count(champ(e, "classe")) ||
            !temps::date_valide(jour))
            continue;
        std::string resume = texte(e, "titre").empty() ? std::string("Évaluation") : texte(e, "titre");
        const std::string matiere = nom_de(s, "matieres", champ(e, "matiere"));
        if (!matiere.empty()) resume += " · " + matiere;
        resume += " - " + nom_de(s, "classes", champ(e, "classe"));
        ics += journee("evaluation-" + champ(e, "id"), horodatage, jour, jour, resume, "Évaluation");
    }
    // A holiday of several schools (or cycles) alike, same name and days, is written once.
    std::set<std::string> conges_ecrits;
    for (const Json& c : s.lignes.toutes("conges")) {
        const std::string premier = texte(c, "date_debut").substr(0, 10), dernier = texte(c, "date_fin").substr(0, 10);
        if (!annees.count(champ(c, "annee_scolaire")) || !parmi(ecoles, champ(c, "ecole")) ||
            !temps::date_valide(premier) || !temps::date_valide(dernier) || dernier < premier)
            continue;
        if (!conges_ecrits.insert(texte(c, "nom") + '\n' + premier + '\n' + dernier).second) continue;
        ics += journee("conge-" + champ(c, "id"), horodatage, premier, dernier,
                       texte(c, "nom").empty() ? std::string("Congé") : texte(c, "nom"), texte(c, "description"));
    }
    std::string tete = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Mirevo//Instance de demonstration//FR\r\n"
                       "CALSCALE:GREGORIAN\r\nX-WR-CALNAME:" +
                       std::string(enseignant.empty() ? "Agenda de l'école" : "Mes cours") +
                       "\r\nX-WR-TIMEZONE:" + fuseau_du_flux + "\r\n";
    for (const std::string& f : fuseaux) tete += bloc_du_fuseau(f, maintenant);
    ics = tete + ics + "END:VCALENDAR\r\n";
    // Lines longer than 75 octets folded, as the workstation's own export folds them.
    QStringList lignes = QString::fromStdString(ics).split(QStringLiteral("\r\n"));
    for (QString& l : lignes) l = agenda_ics::plier(l);
    Reponse reponse;
    reponse.type = "text/calendar; charset=utf-8";
    reponse.corps = lignes.join(QStringLiteral("\r\n")).toStdString();
    if (requete.param("telecharger") == "1")
        reponse.entetes.emplace_back("Content-Disposition", "attachment; filename=\"agenda.ics\"");
    return reponse;
}

Reponse flux_revoque(Services& s, const Requete& requete) {
    const vues::Vue r = vues::vue(s, requete);
    table_des_flux(s);
    auto q = s.base.preparer("DELETE FROM flux_agenda WHERE compte = ?1");
    q.lier(1, requete.compte->identifiant);
    q.faire();
    return Reponse::json(200, etat_du_flux(s, requete, r.ecoles));
}

}  // namespace

namespace routes {

void emploi(Routeur& routeur, Services& s) {
    routeur.ajouter("GET", "/emploi-du-temps/pdf/", [&s](Requete& requete) { return pdf(s, requete); });
    routeur.ajouter("GET", "/moi/agenda/", [&s](Requete& requete) { return agenda(s, requete); });
    routeur.ajouter("POST", "/moi/agenda/", [&s](Requete& requete) { return nouveau_flux(s, requete); });
    routeur.ajouter("DELETE", "/moi/agenda/", [&s](Requete& requete) { return flux_revoque(s, requete); });
    // The feed is read by calendar applications, which hold no token: its address is the key.
    routeur.ajouter(
        "GET", "/agenda/{cle}/", [&s](Requete& requete) { return flux(s, requete); }, true);
}

}  // namespace routes

}  // namespace instance
