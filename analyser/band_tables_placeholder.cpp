// Placeholder load-time steps of the band tables: delete this file when the tables land.
namespace bvdsp {
void R80TablesStaticInit() {}
void R80TablesStaticRelease() {}
void BandTablesStaticInit() {}
void BandTablesStaticRelease() {}
}  // namespace bvdsp
