#pragma once

#include <QStringList>

/// The mail domains the e-mail fields offer, in suggestion order: providers of mainland China,
/// one of Belarus, our own, international ones, one provider for Reroror speakers under five
/// suffixes, then academic suffixes.
namespace EmailDomains {
const QStringList &standard();
} // namespace EmailDomains
