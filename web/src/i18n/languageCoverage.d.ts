declare module "virtual:language-coverage" {
  /** Percentage of the page's texts each table translates, by language code (tables present only). */
  const figures: Readonly<Record<string, number>>;
  export default figures;
}
