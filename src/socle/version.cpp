#include "socle/version.h"

#include "socle/valeurs.h"

#include <QStringList>

#include <vector>

namespace version {

namespace {

// A whole number of any size: its sign and its decimal digits without leading zeros
// (none for zero, which is never negative).
struct Nombre {
    bool negatif = false;
    QString chiffres;
};

// A piece read as base 10: white space around it and one leading sign allowed, ASCII digits only.
// Anything else reads as 0.
Nombre lire(QStringView morceau) {
    const QString t = valeurs::sans_blancs(morceau.toString());
    qsizetype i = 0;
    bool negatif = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negatif = t[i] == u'-';
        ++i;
    }
    if (i == t.size()) return {};
    for (qsizetype k = i; k < t.size(); ++k) {
        if (t[k] < u'0' || t[k] > u'9') return {};
    }
    while (i < t.size() && t[i] == u'0') ++i;
    Nombre n;
    n.chiffres = t.mid(i);
    n.negatif = negatif && !n.chiffres.isEmpty();
    return n;
}

std::vector<Nombre> segments(const QString& version) {
    std::vector<Nombre> s;
    const QString t = valeurs::sans_blancs(version);
    for (QStringView morceau : QStringView(t).split(u'.')) s.push_back(lire(morceau));
    return s;
}

// -1, 0 or 1 as a is smaller than, equal to or greater than b.
int comparer(const Nombre& a, const Nombre& b) {
    if (a.negatif != b.negatif) return a.negatif ? -1 : 1;
    int grandeur = 0;
    if (a.chiffres.size() != b.chiffres.size()) {
        grandeur = a.chiffres.size() < b.chiffres.size() ? -1 : 1;
    } else {
        const int c = a.chiffres.compare(b.chiffres);
        grandeur = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.negatif ? -grandeur : grandeur;
}

}  // namespace

bool version_inferieure(const QString& version, const std::optional<QString>& minimum) {
    if (!minimum || valeurs::sans_blancs(*minimum).isEmpty()) return false;
    const std::vector<Nombre> v = segments(version);
    const std::vector<Nombre> m = segments(*minimum);
    const Nombre zero;
    for (size_t i = 0; i < std::max(v.size(), m.size()); ++i) {
        const int c = comparer(i < v.size() ? v[i] : zero, i < m.size() ? m[i] : zero);
        if (c != 0) return c < 0;
    }
    return false;
}

}  // namespace version
