// CTest label: fichiers_surs
// The personal calendar feed of the demo instance, the head's and the teacher's, read as a
// calendar application reads it: by python's icalendar, its weekly lessons unfolded by dateutil
// with their end and their excluded days. Every zone a time names is defined, no lesson falls on
// a day a holiday of the feed closes nor after the school year, a holiday is written once, and
// the teacher's dated changes of the seed keep off the closed days too.
#include "socle/json.h"
#include "soutien/instance_demo.h"
#include "soutien/soutien.h"
#include "stockage/config.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

// Reads an iCalendar file and prints one JSON document: the zones defined and named, and each
// event with its days (a weekly lesson's days unfolded, its excluded days taken away).
const char* const LECTEUR = R"py(
import datetime, itertools, json, re, sys
import icalendar
from dateutil import rrule

brut = open(sys.argv[1], 'rb').read()
cal = icalendar.Calendar.from_ical(brut)
deplie = re.sub(r'\r\n[ \t]', '', brut.decode('utf-8'))
definis, decalages = [], {}
for z in cal.walk('VTIMEZONE'):
    tzid = str(z.get('tzid'))
    definis.append(tzid)
    for p in z.walk('STANDARD'):
        decalages[tzid] = p.decoded('tzoffsetto')
nommes = sorted(set(re.findall(r';TZID=([^:;]+)', deplie)))

def zone(dt, tzid):
    if isinstance(dt, datetime.datetime) and dt.tzinfo is None:
        return dt.replace(tzinfo=datetime.timezone(decalages.get(tzid, datetime.timedelta(0))))
    return dt

evenements = []
for e in cal.walk('VEVENT'):
    tzid = e['dtstart'].params.get('TZID')
    debut = zone(e.decoded('dtstart'), tzid)
    fin = zone(e.decoded('dtend'), tzid) if e.get('dtend') else debut
    d = {'uid': str(e.get('uid')), 'resume': str(e.get('summary')),
         'journee': not isinstance(debut, datetime.datetime),
         'debut': debut.date().isoformat() if isinstance(debut, datetime.datetime) else debut.isoformat(),
         'fin': fin.date().isoformat() if isinstance(fin, datetime.datetime) else fin.isoformat(),
         'repete': False, 'jusqua': False, 'dates': []}
    if e.get('rrule'):
        regle = e.get('rrule')
        d['repete'] = True
        d['jusqua'] = 'UNTIL' in regle
        serie = rrule.rruleset()
        serie.rrule(rrule.rrulestr(regle.to_ical().decode(), dtstart=debut))
        exdates = e.get('exdate')
        if exdates is not None:
            for liste in (exdates if isinstance(exdates, list) else [exdates]):
                for x in liste.dts:
                    serie.exdate(zone(x.dt, liste.params.get('TZID', tzid)))
        d['dates'] = [o.date().isoformat() for o in itertools.islice(serie, 400)]
    evenements.append(d)
print(json.dumps({'definis': definis, 'nommes': nommes, 'evenements': evenements}))
)py";

struct Flux {
    std::vector<std::string> definis, nommes;
    std::vector<Json> evenements;
};

Flux lire_le_flux(const soutien::DossierTemporaire& dossier, const QByteArray& ics) {
    dossier.ecrire(u("lecteur.py"), LECTEUR);
    dossier.ecrire(u("agenda.ics"), ics);
    QProcess p;
    // The system's interpreter, the one Debian's python3-icalendar is installed for (another one
    // earlier on the path may lack it).
    const QString python =
        QFileInfo::exists(u("/usr/bin/python3")) ? u("/usr/bin/python3") : QStandardPaths::findExecutable(u("python3"));
    p.start(python, {dossier.fichier(u("lecteur.py")), dossier.fichier(u("agenda.ics"))});
    Flux f;
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "icalendar : " << p.readAllStandardError().toStdString();
        return f;
    }
    const auto lu = json::lire(p.readAllStandardOutput().toStdString());
    if (!lu || !lu->is_object()) {
        ADD_FAILURE() << "sortie illisible";
        return f;
    }
    for (const Json& z : (*lu)["definis"]) f.definis.push_back(z.get<std::string>());
    for (const Json& z : (*lu)["nommes"]) f.nommes.push_back(z.get<std::string>());
    for (const Json& e : (*lu)["evenements"]) f.evenements.push_back(e);
    return f;
}

QString jeton_de(const soutien::InstanceDemo& instance, const QString& identifiant, const QString& mot_de_passe) {
    const auto r =
        instance.appeler(u("POST"), u("/auth/token/"),
                         Json{{"username", json::utf8(identifiant)}, {"password", json::utf8(mot_de_passe)}});
    return r.json.is_object() && r.json.contains("access") ? json::chaine(r.json["access"]) : QString();
}

std::vector<Json> lignes(const soutien::InstanceDemo& instance, const QString& chemin, const QString& jeton) {
    const auto r = instance.appeler(u("GET"), chemin, nullptr, jeton);
    std::vector<Json> v;
    if (r.json.is_object() && r.json.contains("results"))
        for (const Json& l : r.json["results"]) v.push_back(l);
    return v;
}

// The feed of an account, through its personal address.
QByteArray flux_de(const soutien::InstanceDemo& instance, const QString& jeton) {
    const auto etat = instance.appeler(u("POST"), u("/moi/agenda/"), Json::object(), jeton);
    if (etat.statut != 200) return {};
    const QString adresse = json::chaine(etat.json["liens"]["https"]);
    const QString chemin = adresse.mid(instance.racine_api().size());
    const auto r = instance.appeler(u("GET"), chemin, nullptr, {});
    return r.statut == 200 ? r.corps : QByteArray();
}

bool dans(const std::string& jour, const std::pair<std::string, std::string>& conge) {
    return jour >= conge.first && jour < conge.second;  // the end is the day after the last
}

}  // namespace

TEST(AgendaFlux, LuParUnVraiLecteurDeCalendriers) {
    soutien::InstanceDemo instance;
    soutien::DossierTemporaire dossier;
    const QString direction = instance.jeton();
    const QString enseignant =
        jeton_de(instance, config::DEMO_ENSEIGNANT_IDENTIFIANT, config::DEMO_ENSEIGNANT_MOT_DE_PASSE);
    ASSERT_FALSE(enseignant.isEmpty());
    std::string fin_d_annee;
    for (const Json& a : lignes(instance, u("/ressources/annees-scolaires/?taille=100"), direction))
        if (a.value("est_active", false))
            fin_d_annee = std::max(fin_d_annee, a.value("date_fin", std::string()).substr(0, 10));
    ASSERT_FALSE(fin_d_annee.empty());

    std::vector<std::pair<std::string, std::string>> conges_enseignant;
    for (const auto& [compte, jeton] : {std::pair{"direction", direction}, std::pair{"enseignant", enseignant}}) {
        SCOPED_TRACE(compte);
        const QByteArray ics = flux_de(instance, jeton);
        ASSERT_TRUE(ics.startsWith("BEGIN:VCALENDAR")) << ics.left(300).toStdString();
        const Flux f = lire_le_flux(dossier, ics);
        ASSERT_FALSE(f.evenements.empty());
        // Every zone a time names is defined in the file.
        ASSERT_FALSE(f.nommes.empty());
        for (const std::string& z : f.nommes)
            EXPECT_NE(std::find(f.definis.begin(), f.definis.end(), z), f.definis.end()) << z;
        // Each holiday once; the days they close.
        std::set<std::string> vus;
        std::vector<std::pair<std::string, std::string>> conges;
        for (const Json& e : f.evenements) {
            if (e["uid"].get<std::string>().rfind("conge-", 0) != 0) continue;
            const std::string cle = e["resume"].get<std::string>() + "|" + e["debut"].get<std::string>() + "|" +
                                    e["fin"].get<std::string>();
            EXPECT_TRUE(vus.insert(cle).second) << "deux fois : " << cle;
            conges.emplace_back(e["debut"], e["fin"]);
        }
        ASSERT_FALSE(conges.empty());
        if (std::string(compte) == "enseignant") conges_enseignant = conges;
        // The weekly lessons: each ends with the year, none on a closed day, and the series goes
        // on past the holidays still to come.
        int series = 0, apres_un_conge = 0;
        for (const Json& e : f.evenements) {
            if (!e["repete"].get<bool>()) continue;
            ++series;
            EXPECT_TRUE(e["jusqua"].get<bool>()) << e["uid"];
            ASSERT_FALSE(e["dates"].empty()) << e["uid"];
            for (const Json& d : e["dates"]) {
                const std::string jour = d.get<std::string>();
                EXPECT_LE(jour, fin_d_annee) << e["resume"] << " " << jour;
                for (const auto& c : conges) {
                    EXPECT_FALSE(dans(jour, c)) << e["resume"] << " le " << jour << ", congé " << c.first;
                    if (jour >= c.second) ++apres_un_conge;
                }
            }
        }
        EXPECT_GT(series, 0);
        EXPECT_GT(apres_un_conge, 0);
    }

    // The teacher's dated lessons of the seed (replacements and added lessons) keep off the
    // closed days as well.
    int dates = 0;
    for (const Json& c : lignes(instance, u("/ressources/changements-edt/?taille=1000"), enseignant)) {
        const std::string nature = c.value("nature", std::string());
        if (nature != "ajoute" && nature != "modifie") continue;
        ++dates;
        const std::string jour = c.value("date", std::string()).substr(0, 10);
        for (const auto& conge : conges_enseignant)
            EXPECT_FALSE(dans(jour, conge)) << nature << " le " << jour << ", congé " << conge.first;
    }
    EXPECT_GT(dates, 0);
}
