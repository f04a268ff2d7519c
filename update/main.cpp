// The updater program. Its engine lands with the update protocol; until then it reports nothing to do.
int main()
{
    return 0;
}
